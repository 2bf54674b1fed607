// Input codes: the codes of real drug and herb names from the shipped table,
// the parser's handling of a table's lines, the table file itself, and the
// program going on without it.
#include "QmCharacterCode.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmPicRes.h"
#include "QmScriptedMessages.h"
#include "QmTestFixture.h"
#include "QmText.h"

#include <QFile>
#include <QtTest>
#include <iconv.h>

namespace {
// Names as they stand on packs and in the herb cabinet, with the pinyin
// initials staff type for them (checked by hand, not taken from the table).
const char *const westernDrugs =
    "阿莫西林胶囊 AMXLJN  阿奇霉素片 AQMSP  头孢克肟分散片 TBKWFSP\n"
    "头孢拉定胶囊 TBLDJN  头孢氨苄胶囊 TBABJN  罗红霉素胶囊 LHMSJN\n"
    "克拉霉素片 KLMSP  左氧氟沙星片 ZYFSXP  盐酸左氧氟沙星注射液 YSZYFSXZSY\n"
    "诺氟沙星胶囊 NFSXJN  环丙沙星片 HBSXP  甲硝唑片 JXZP  替硝唑片 TXZP\n"
    "布洛芬缓释胶囊 BLFHSJN  对乙酰氨基酚片 DYXAJFP  复方氨酚烷胺片 FFAFWAP\n"
    "氨咖黄敏胶囊 AKHMJN  阿司匹林肠溶片 ASPLCRP  双氯芬酸钠缓释片 SLFSNHSP\n"
    "吲哚美辛栓 YDMXS  硝苯地平缓释片 XBDPHSP  苯磺酸氨氯地平片 BHSALDPP\n"
    "卡托普利片 KTPLP  依那普利片 YNPLP  厄贝沙坦片 EBSTP  缬沙坦胶囊 XSTJN\n"
    "酒石酸美托洛尔片 JSSMTLEP  阿托伐他汀钙片 ATFTTGP  辛伐他汀片 XFTTP\n"
    "盐酸二甲双胍片 YSEJSGP  格列齐特缓释片 GLQTHSP  格列美脲片 GLMNP\n"
    "阿卡波糖片 AKBTP  胰岛素注射液 YDSZSY  奥美拉唑肠溶胶囊 AMLZCRJN\n"
    "雷尼替丁胶囊 LNTDJN  法莫替丁片 FMTDP  多潘立酮片 DPLTP  蒙脱石散 MTSS\n"
    "铝碳酸镁咀嚼片 LTSMJJP  马来酸氯苯那敏片 MLSLBNMP  氯雷他定片 LLTDP\n"
    "盐酸西替利嗪片 YSXTLQP  地塞米松片 DSMSP  醋酸泼尼松片 CSPNSP\n"
    "氢化可的松乳膏 QHKDSRG  红霉素软膏 HMSRG  莫匹罗星软膏 MPLXRG  维生素C片 WSSCP\n"
    "维生素B1片 WSSB1P  维生素B6片 WSSB6P  维生素E软胶囊 WSSERJN\n"
    "复合维生素B片 FHWSSBP  葡萄糖酸钙口服溶液 PTTSGKFRY  碳酸钙D3片 TSGD3P\n"
    "硫酸亚铁片 LSYTP  叶酸片 YSP  甲钴胺片 JGAP  盐酸氨溴索口服溶液 YSAXSKFRY\n"
    "氢溴酸右美沙芬片 QXSYMSFP  复方甘草片 FFGCP  开塞露 KSL\n"
    "乳果糖口服溶液 RGTKFRY  硝酸甘油片 XSGYP  利巴韦林颗粒 LBWLKL\n"
    "磷酸奥司他韦胶囊 LSASTWJN  阿昔洛韦乳膏 AXLWRG  酮康唑乳膏 TKZRG\n"
    "克霉唑阴道片 KMZYDP  硝酸咪康唑乳膏 XSMKZRG  盐酸特比萘芬乳膏 YSTBNFRG\n"
    "布地奈德鼻喷雾剂 BDNDBPWJ  硫酸沙丁胺醇气雾剂 LSSDACQWJ  孟鲁司特钠片 MLSTNP\n"
    "氯化钾缓释片 LHJHSP  碳酸氢钠片 TSQNP  左甲状腺素钠片 ZJZXSNP\n"
    "利多卡因凝胶 LDKYNJ  卡马西平片 KMXPP  丙戊酸钠缓释片 BWSNHSP\n"
    "艾司唑仑片 ASZLP  地西泮片 DXPP  阿普唑仑片 APZLP  盐酸帕罗西汀片 YSPLXTP\n"
    "多巴丝肼片 DBSJP  呋塞米片 FSMP  氢氯噻嗪片 QLSQP  螺内酯片 LNZP\n"
    "华法林钠片 HFLNP  硫酸氢氯吡格雷片 LSQLBGLP  单硝酸异山梨酯片 DXSYSLZP\n"
    "颠茄片 DQP  山莨菪碱片 SLDJP  硫酸阿托品注射液 LSATPZSY  葡萄糖注射液 PTTZSY\n"
    "0.9%氯化钠注射液 0.9%LHNZSY  注射用青霉素钠 ZSYQMSN\n"
    "硫酸庆大霉素注射液 LSQDMSZSY  创可贴 CKT  医用脱脂棉 YYTZM  碘伏消毒液 DFXDY\n"
    "过氧化氢溶液 GYHQRY  炉甘石洗剂 LGSXJ  长春西汀注射液 CCXTZSY\n"
    "色甘酸钠滴眼液 SGSNDYY  谷维素片 GWSP  咖啡因 KFY\n"
    ;
// Same layout as the list above: each name is followed by one blank and its code, and pairs are
// parted by two or more blanks or a newline. Latin letters and digits stand in the code where they
// stand in the name, as in 999感冒灵颗粒 giving 999GMLKL.
const char *const patentMedicines =
    "维C银翘片 WCYQP  VC银翘片 VCYQP  999感冒灵颗粒 999GMLKL  银翘解毒丸 YQJDW\n"
    "感冒清热颗粒 GMQRKL  板蓝根颗粒 BLGKL  复方板蓝根颗粒 FFBLGKL\n"
    "小柴胡颗粒 XCHKL  藿香正气水 HXZQS  藿香正气软胶囊 HXZQRJN\n"
    "连花清瘟胶囊 LHQWJN  双黄连口服液 SHLKFY  蒲地蓝消炎片 PDLXYP\n"
    "牛黄解毒片 NHJDP  牛黄上清丸 NHSQW  黄连上清片 HLSQP  三黄片 SHP\n"
    "六味地黄丸 LWDHW  知柏地黄丸 ZBDHW  杞菊地黄丸 QJDHW  金匮肾气丸 JKSQW\n"
    "桂附地黄丸 GFDHW  加味逍遥丸 JWXYW  补中益气丸 BZYQW  归脾丸 GPW\n"
    "八珍颗粒 BZKL  十全大补丸 SQDBW  乌鸡白凤丸 WJBFW  益母草颗粒 YMCKL\n"
    "复方丹参片 FFDSP  复方丹参滴丸 FFDSDW  血塞通软胶囊 XSTRJN  三七片 SQP\n"
    "云南白药胶囊 YNBYJN  云南白药气雾剂 YNBYQWJ  活血止痛胶囊 HXZTJN\n"
    "麝香保心丸 SXBXW  速效救心丸 SXJXW  川贝枇杷膏 CBPPG  蛇胆川贝液 SDCBY\n"
    "急支糖浆 JZTJ  强力枇杷露 QLPPL  止咳宝片 ZKBP  咳特灵胶囊 KTLJN\n"
    "小儿止咳糖浆 XEZKTJ  通宣理肺丸 TXLFW  橘红丸 JHW  二陈丸 ECW  保和丸 BHW\n"
    "健胃消食片 JWXSP  香砂养胃丸 XSYWW  香砂六君丸 XSLJW  参苓白术散 SLBZS\n"
    "附子理中丸 FZLZW  枳实导滞丸 ZSDZW  麻仁润肠丸 MRRCW  三九胃泰颗粒 SJWTKL\n"
    "气滞胃痛颗粒 QZWTKL  胃苏颗粒 WSKL  复方黄连素片 FFHLSP  葛根芩连片 GGQLP\n"
    "肠炎宁片 CYNP  龙胆泻肝丸 LDXGW  清开灵胶囊 QKLJN  安宫牛黄丸 AGNHW\n"
    "天麻丸 TMW  稳心颗粒 WXKL  生脉饮 SMY  妇科千金片 FKQJP  更年安片 GNAP\n"
    "排石颗粒 PSKL  前列康片 QLKP  癃闭舒胶囊 LBSJN  金水宝胶囊 JSBJN\n"
    "仙灵骨葆胶囊 XLGBJN  伤湿止痛膏 SSZTG  麝香壮骨膏 SXZGG\n"
    "马应龙麝香痔疮膏 MYLSXZCG  季德胜蛇药片 JDSSYP  六神丸 LSW\n"
    "西瓜霜润喉片 XGSRHP  金嗓子喉片 JSZHP  草珊瑚含片 CSHHP  冰硼散 BPS\n"
    "口腔溃疡散 KQKYS  抗病毒口服液 KBDKFY  夏桑菊颗粒 XSJKL\n"
    "小儿氨酚黄那敏颗粒 XEAFHNMKL  健儿消食口服液 JEXSKFY  正柴胡饮颗粒 ZCHYKL\n"
    "九味羌活丸 JWQHW  川芎茶调散 CXCTS  调经促孕丸 TJCYW  正天丸 ZTW\n"
    "牛黄降压丸 NHJYW  复方罗布麻片 FFLBMP  松龄血脉康胶囊 SLXMKJN\n"
    "血府逐瘀胶囊 XFZYJN  地奥心血康胶囊 DAXXKJN  龟龄集 GLJ\n"
    ;
// Short herb names, several of which share a code, such as 党参 and 丹参 both giving DS. Rows are
// tagged by name, so equal codes do not clash.
const char *const herbs =
    "人参 RS  西洋参 XYS  党参 DS  丹参 DS  太子参 TZS  苦参 KS  北沙参 BSS  玄参 XS\n"
    "白术 BZ  苍术 CZ  莪术 EZ  川芎 CX  当归 DG  黄芪 HQ  甘草 GC  茯苓 FL  白芍 BS\n"
    "赤芍 CS  熟地黄 SDH  生地黄 SDH  山药 SY  山茱萸 SZY  枸杞子 GQZ  菊花 JH\n"
    "金银花 JYH  连翘 LQ  大青叶 DQY  蒲公英 PGY  鱼腥草 YXC  黄芩 HQ  黄柏 HB\n"
    "栀子 ZZ  知母 ZM  石膏 SG  柴胡 CH  葛根 GG  升麻 SM  薄荷 BH  荆芥 JJ  防风 FF\n"
    "羌活 QH  独活 DH  白芷 BZ  细辛 XX  桂枝 GZ  麻黄 MH  苦杏仁 KXR  桔梗 JG\n"
    "半夏 BX  陈皮 CP  厚朴 HP  枳壳 ZQ  木香 MX  砂仁 SR  豆蔻 DK  山楂 SZ  神曲 SQ\n"
    "鸡内金 JNJ  大黄 DH  芒硝 MX  火麻仁 HMR  桃仁 TR  红花 HH  藏红花 ZHH  牛膝 NX\n"
    "延胡索 YHS  郁金 YJ  姜黄 JH  三七 SQ  蒲黄 PH  艾叶 AY  白及 BJ  仙鹤草 XHC\n"
    "天麻 TM  钩藤 GT  石决明 SJM  牡蛎 ML  龙骨 LG  酸枣仁 SZR  远志 YZ  合欢皮 HHP\n"
    "五味子 WWZ  乌梅 WM  芡实 QS  莲子 LZ  杜仲 DZ  续断 XD  补骨脂 BGZ  淫羊藿 YYH\n"
    "巴戟天 BJT  肉苁蓉 RCR  菟丝子 TSZ  鹿茸 LR  冬虫夏草 DCXC  蛤蚧 GJ  海蛤壳 HGQ\n"
    "龟甲 GJ  鳖甲 BJ  麦冬 MD  石斛 SH  玉竹 YZ  百合 BH  女贞子 NZZ  川贝母 CBM\n"
    "浙贝母 ZBM  瓜蒌 GL  竹茹 ZR  枇杷叶 PPY  桑白皮 SBP  葶苈子 TLZ  紫苏子 ZSZ\n"
    "款冬花 KDH  车前子 CQZ  泽泻 ZX  猪苓 ZL  薏苡仁 YYR  茵陈 YC  金钱草 JQC\n"
    "虎杖 HZ  地龙 DL  全蝎 QX  蜈蚣 WG  僵蚕 JC  水蛭 SZ  土鳖虫 TBC  乳香 RX\n"
    "没药 MY  血竭 XJ  朱砂 ZS  琥珀 HP  冰片 BP  麝香 SX  牛黄 NH  珍珠 ZZ  芦根 LG\n"
    "淡竹叶 DZY  夏枯草 XKC  决明子 JMZ  青蒿 QH  地骨皮 DGP  白头翁 BTW  马齿苋 MCX\n"
    "败酱草 BJC  山豆根 SDG  胖大海 PDH  罗汉果 LHG  蝉蜕 CT  牛蒡子 NBZ  蔓荆子 MJZ\n"
    "桑叶 SY  藿香 HX  苍耳子 CEZ  辛夷 XY  吴茱萸 WZY  小茴香 XHX  肉桂 RG  干姜 GJ\n"
    "附子 FZ  丁香 DX  花椒 HJ  高良姜 GLJ  荜茇 BB  槟榔 BL  使君子 SJZ  番泻叶 FXY\n"
    "芦荟 LH  茜草 QC  侧柏叶 CBY  地榆 DY  槐花 HH  白茅根 BMG  降香 JX  沉香 CX\n"
    "香附 XF  乌药 WY  佛手 FS  川楝子 CLZ  荔枝核 LZH  化橘红 HJH  薤白 XB\n"
    "旋覆花 XFH  前胡 QH  胆南星 DNX  天竺黄 TZH  海藻 HZ  昆布 KB  紫菀 ZW  白果 BG\n"
    "灵芝 LZ  何首乌 HSW  柏子仁 BZR  代赭石 DZS  羚羊角 LYJ  秦艽 QJ  桑螵蛸 SPX\n"
    "海螵蛸 HPX  栝楼 GL  茺蔚子 CWZ  石菖蒲 SCP\n"
    ;

void addNameRows(const char *group, const char *list)
{
    // Splits on runs of two or more whitespace characters or on a newline. The single blank
    // between a name and its code keeps the pair together. For example, "阿莫西林胶囊 AMXLJN  阿奇霉素片
    // AQMSP\n" yields two items. SkipEmptyParts drops the empty piece after the final newline.
    const QStringList items = QString::fromUtf8(list).split(QRegularExpression(QStringLiteral("\\s{2,}|\\n")),
                                                            Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // Section 0 is the name and section 1 is the code. Anything after a second blank in an
        // item would be ignored.
        const QString name = item.section(u' ', 0, 0);
        const QString code = item.section(u' ', 1, 1);
        // The tag carries the group and the name, so a failing row points straight at the drug.
        QTest::addRow("%s %s", group, qPrintable(name)) << name << code;
    }
}

// Every ideograph of the GBK code page, in byte order (glibc's GBK, the code
// page the table is written for).
QList<char32_t> gbkIdeographs()
{
    QList<char32_t> found;
    // Asks iconv for GBK to UTF-32LE. If the converter cannot be opened, the list comes back
    // empty, and everyGbkIdeographHasItsCodes reports this through its size check.
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == iconv_t(-1))
        return found;
    // Walks every two-byte pair with a lead byte from 0x81 to 0xFE and a trail byte from 0x40 to
    // 0xFE. That gives 126 × 190 pairs once 0x7F is skipped.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            char in[2] = {char(lead), char(trail)};
            char32_t out = 0;
            char *inp = in;
            char *outp = reinterpret_cast<char *>(&out);
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            // Resets the converter's state before each pair, so a pair that failed leaves nothing
            // behind for the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Keeps a pair only if it converts without error and fills exactly one four-byte code
            // point. A pair the converter rejects is skipped.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || outLeft != 0)
                continue;
            // Only CJK Extension A, the Unified Ideographs block and the Compatibility Ideographs
            // block count. GBK symbols, kana and other non-ideographs are left out, matching what
            // the table is expected to cover.
            if ((out >= 0x3400 && out <= 0x4DBF) || (out >= 0x4E00 && out <= 0x9FFF)
                || (out >= 0xF900 && out <= 0xFAFF))
                found << out;
        }
    }
    iconv_close(cd);
    return found;
}

QString fromUcs4(char32_t c)
{
    // Builds a QString from one code point. For a code point beyond the BMP this becomes a
    // surrogate pair.
    return QString::fromUcs4(&c, 1);
}

QByteArray shippedTable()
{
    // Returns the table's bytes from the resource file in the program folder, undecoded. Both
    // Parse and the marker scan work on these raw bytes.
    return ReadRccResource(QStringLiteral("QmCharacterCode.rcc"), QStringLiteral("txt/QmCharacterCode"));
}

bool isLetter(const QString &code)
{
    // True only for exactly one capital ASCII letter: "A" passes, while "a", "AB" and "" fail.
    // Every ideograph's pinyin and wubi code is held to this.
    return code.size() == 1 && code[0] >= u'A' && code[0] <= u'Z';
}
} // namespace

class TstCharacterCode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One program folder for the tests that only read codes: the table is
    // read once and kept, as in the program.
    void initTestCase()
    {
        // One fixture serves the whole run. Its folder is remembered, and any kept table is
        // dropped so the first lookup reads this folder's file.
        m_fx = std::make_unique<QmTestFixture>(false);
        m_appPath = AppPath;
        DropCharacterCodeTable();
    }
    void init()
    {
        // Points AppPath back at the shared folder before each test, because tests that build
        // their own fixture move it elsewhere.
        SetAppPath(m_appPath);
    }
    // The tests that take the file away start and end without a kept table.
    void cleanup()
    {
        // A test that ran in another folder may have kept a table read from there, or noted none.
        // Dropping it makes the next test read the shared file afresh.
        if (AppPath != m_appPath)
            DropCharacterCodeTable();
    }

    void codes_data()
    {
        QTest::addColumn<QString>("text");
        // Kind 3 gives pinyin initials and kind 4 gives wubi, as the row names show. Kinds 1 and 2
        // are empty in the shipped table, and other numbers keep only the non-Chinese characters.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("pinyin") << "阿莫西林胶囊" << 3 << "AMXLJN";
        QTest::newRow("wubi") << "阿莫西林胶囊" << 4 << "BASSEG";
        QTest::newRow("letter kept in place") << "维C银翘片" << 3 << "WCYQP";
        QTest::newRow("letter kept in place, wubi") << "维C银翘片" << 4 << "XCQAT";
        QTest::newRow("digits and signs") << "0.9%氯化钠注射液" << 3 << "0.9%LHNZSY";
        // Blanks are trimmed only at the ends; those between words stay.
        QTest::newRow("ascii trimmed, inside kept") << "  Vitamin C 100mg  " << 3 << "Vitamin C 100mg";
        QTest::newRow("ascii, wubi") << " B6 " << 4 << "B6";
        QTest::newRow("control characters trimmed") << "\t阿莫\r\n" << 3 << "AM";
        QTest::newRow("blank inside kept") << "阿 莫" << 3 << "A M";
        QTest::newRow("empty") << "" << 3 << "";
        QTest::newRow("only blanks") << "   " << 4 << "";
        // A GBK character that the table has no line for adds nothing to the code.
        QTest::newRow("GBK symbol without a line") << "维生素Ⅱ片" << 3 << "WSSP";
        // Full-width letters and digits code as their ASCII forms.
        QTest::newRow("full-width letter") << "维生素Ｃ片" << 3 << "WSSCP";
        QTest::newRow("full-width letter and digit") << "维生素Ｂ１片" << 3 << "WSSB1P";
        QTest::newRow("full-width small letters, wubi") << "ｖｃ泡腾片" << 4 << "vcIET";
        // Characters outside GBK are dropped, while the ideographs around them still code.
        QTest::newRow("Hangul, outside GBK") << "阿가莫" << 3 << "AM";
        // The emoji is a surrogate pair and drops as one character, leaving the wubi codes of the
        // two ideographs.
        QTest::newRow("beyond the BMP, outside GBK") << "阿😀莫" << 4 << "BA";
        QTest::newRow("compatibility ideograph reads as its base") << "\uF92C" << 3 << "L";
        QTest::newRow("kind without codes") << "阿莫西林" << 1 << "";
        // A kind number past 4 drops 维 but keeps the C.
        QTest::newRow("kind out of range keeps ascii") << "维C" << 7 << "C";
    }
    void codes()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, code);
        QCOMPARE(GetCharacterCode(text, kind), code);
    }

    // The initials a pharmacist types for real names: Western drugs, patent
    // medicines and herbs, with the readings these names use (参 shēn, 术 zhú,
    // 咳 ké, 芎 xiōng, 壳 qiào...).
    void drugNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        addNameRows("western", westernDrugs);
        addNameRows("patent", patentMedicines);
        // The three lists feed one data table. Every name is checked with kind 3 only.
        addNameRows("herb", herbs);
    }
    void drugNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(GetCharacterCode(name, 3), code);
    }

    void parsedLines_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        // The lines follow the shipped layout: a character, then a second character or two blanks,
        // then four fields opened by ① to ④. The 庚 line (one blank, no ① or ②) and the 辛 line (②
        // before ①) are rejected whole. 丙丁 gives one line for two characters, and an earlier line
        // for 丁 wins over a later one.
        const QString t = QStringLiteral("甲  ①a②b③J④L\r\n"
                                         "丙丁①②③B④G\r\n"
                                         "丁  ①②③D④S\r\n"
                                         "戊  ①②③ W") + QChar(0) + QStringLiteral("U ④ X Y \r\n"
                                         "庚 ③G④Y\r\n"
                                         "辛  ②①③X④U\r\n"
                                         "己  ①②③J④Z");
        QTest::newRow("first character") << t << "甲" << 3 << "J";
        // Codes are joined per character: 甲 twice with kind 1 gives "aa".
        QTest::newRow("kinds 1 and 2") << t << "甲甲" << 1 << "aa";
        QTest::newRow("kind 2") << t << "甲" << 2 << "b";
        QTest::newRow("second character") << t << "丁" << 3 << "B";
        // 丁's own line says S for wubi, but the earlier 丙丁 line's G wins, so 丙丁 gives "GG".
        QTest::newRow("first line wins") << t << "丙丁" << 4 << "GG";
        // The ③ field " W\0U " loses its zero byte and its outer blanks, leaving "WU". The ④ field
        // " X Y " keeps its inner blank.
        QTest::newRow("zero byte left out, field trimmed") << t << "戊" << 3 << "WU";
        QTest::newRow("blank inside a field") << t << "戊" << 4 << "X Y";
        QTest::newRow("last field to the end of the text") << t << "己" << 4 << "Z";
        QTest::newRow("line without all markers") << t << "庚甲" << 3 << "J";
        QTest::newRow("markers out of order") << t << "辛甲" << 4 << "L";
        QTest::newRow("character without a line") << t << "乙甲" << 3 << "J";
        // A zero byte at the end of the whole table does not end up in the last field.
        QTest::newRow("trailing zero terminator")
            << QStringLiteral("甲  ①②③J④L") + QChar(0) << "甲" << 4 << "L";
        QTest::newRow("lines ending in LF") << QStringLiteral("甲  ①②③J④L\n己  ①②③J④Z\n") << "己甲" << 4
                                            << "ZL";
    }
    void parsedLines()
    {
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, code);
        // Parse takes GBK bytes, so the test table is encoded first, as the shipped file is.
        QCOMPARE(TQmCharacterCodes::Parse(ToGbk(table)).Code(text, kind), code);
    }

    void shippedTableLinesCarryTheMarkersInOrder()
    {
        const QByteArray data = shippedTable();
        // The four two-byte markers are searched for in the order listed. Each search starts after
        // the previous hit, so a line with a marker out of order fails.
        const QByteArray marks[4] = {"\xA2\xD9", "\xA2\xDA", "\xA2\xDB", "\xA2\xDC"};
        int lines = 0;
        for (QByteArray line : data.split('\n')) {
            // A CR left over from CRLF endings is removed before the blank-line check, so "\r"
            // alone counts as empty.
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            ++lines;
            qsizetype from = 4;   // a character and a second character or two blanks
            for (const QByteArray &mark : marks) {
                const qsizetype at = line.indexOf(mark, from);
                if (at < 0)
                    QFAIL(qPrintable(QStringLiteral("line %1 lacks a marker: %2").arg(lines).arg(FromGbk(line))));
                // Moves past the two marker bytes, so the next marker must lie beyond this one.
                from = at + 2;
            }
        }
        // A truncated or wrongly read resource would yield far fewer lines.
        QVERIFY(lines > 20000);
    }

    void everyGbkIdeographHasItsCodes()
    {
        const TQmCharacterCodes table = TQmCharacterCodes::Parse(shippedTable());
        const QList<char32_t> ideographs = gbkIdeographs();
        QVERIFY2(ideographs.size() > 20000, "glibc's GBK converter is missing");
        // The parsed table must hold one entry per GBK ideograph, no more and no fewer.
        QCOMPARE(table.Count(), ideographs.size());
        // Unihan has no Mandarin reading for these.
        const QString unread = QStringLiteral("兙兡嗧桛烪瓧瓰瓱瓼甅")
                               + QStringLiteral("\uFA0E\uFA0F\uFA11\uFA13\uFA14\uFA1F\uFA21\uFA23\uFA24\uFA27\uFA28\uFA29");
        QStringList wrong;
        for (char32_t c : ideographs) {
            const QString ch = fromUcs4(c);
            if (!isLetter(table.Code(ch, 4)))
                wrong << ch + QStringLiteral(" wubi ") + table.Code(ch, 4);
            const QString pinyin = table.Code(ch, 3);
            // The listed characters must have an empty pinyin code. All others need a single
            // capital.
            if (unread.contains(ch) ? !pinyin.isEmpty() : !isLetter(pinyin))
                wrong << ch + QStringLiteral(" pinyin ") + pinyin;
            if (!table.Code(ch, 1).isEmpty() || !table.Code(ch, 2).isEmpty())
                wrong << ch + QStringLiteral(" kinds 1/2 not empty");
        }
        // Only the first 20 failures are printed, so a badly broken table does not flood the log.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

    void missingFileDropsChineseSilentlyAndIsTriedAgain()
    {
        // A fresh folder, so renaming its table file leaves the shared folder untouched.
        QmTestFixture fx(false);
        DropCharacterCodeTable();
        QmScriptedMessages messages;
        const QString file = AppPath + QStringLiteral("QmCharacterCode.rcc");
        QVERIFY(QFile::rename(file, file + QStringLiteral(".away")));
        // Without the table, Chinese drops while the ASCII and the inner blank stay: "维C银翘片 10片"
        // gives "C 10".
        QCOMPARE(GetCharacterCode(QStringLiteral("维C银翘片 10片"), 3), QStringLiteral("C 10"));
        QCOMPARE(GetCharacterCode(QStringLiteral("阿莫西林"), 4), QString());
        // No message box is shown and the fixture records no error.
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(fx.errors.isEmpty());
        QVERIFY(QFile::rename(file + QStringLiteral(".away"), file));
        // The missing file was not remembered as empty: once it is back, the next lookup reads it
        // and codes in full.
        QCOMPARE(GetCharacterCode(QStringLiteral("维C银翘片"), 3), QStringLiteral("WCYQP"));
    }

    void unreadableFileCountsAsMissing()
    {
        QmTestFixture fx(false);
        DropCharacterCodeTable();
        QmScriptedMessages messages;
        const QString file = AppPath + QStringLiteral("QmCharacterCode.rcc");
        QFile::remove(file);
        QFile bad(file);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a resource file");
        bad.close();
        // A file that is not a resource behaves like no file: only the Q of "阿Q" survives, with no
        // message.
        QCOMPARE(GetCharacterCode(QStringLiteral("阿Q"), 3), QStringLiteral("Q"));
        QVERIFY(messages.shown.isEmpty());
    }

    void keptTableIsNotReadAgain()
    {
        QmTestFixture fx(false);
        DropCharacterCodeTable();
        QCOMPARE(GetCharacterCode(QStringLiteral("阿"), 3), QStringLiteral("A"));
        // After one successful read the table is kept, so removing the file changes nothing.
        QVERIFY(QFile::remove(AppPath + QStringLiteral("QmCharacterCode.rcc")));
        QCOMPARE(GetCharacterCode(QStringLiteral("阿"), 3), QStringLiteral("A"));
        // Only after the kept table is dropped does a lookup go back to the file, which is now
        // gone, so 阿 codes to nothing.
        DropCharacterCodeTable();
        QCOMPARE(GetCharacterCode(QStringLiteral("阿"), 3), QString());
    }

private:
    // Holds the shared fixture alive until the object ends, after every test has run.
    std::unique_ptr<QmTestFixture> m_fx;
    QString m_appPath;
};

QTEST_GUILESS_MAIN(TstCharacterCode)
#include "tst_charactercode.moc"
