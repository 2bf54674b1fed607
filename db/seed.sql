-- Rows the shipped database holds on first start.
--
-- Settings, company data and bill counters are not shipped: the program inserts each
-- setting with its built-in default the first time it reads it. The built-in
-- administrator is created by the login when the user table is empty, so no user ships
-- either. Dictionaries, help pages, products and members start empty.

-- One shipped default template per report id. The files lie in Qmxml under these names;
-- the chart statistics 8022-8027 and 9021-9024 are banded reports, all others grid reports.
-- IsSys 'Y': a shipped template cannot be deleted; Flag 'Y': the one printing uses.
INSERT INTO QmPrintMode (PrintID, PrintName, FileName, Memo, IsSys, Flag) VALUES
    ('101',  '商品档案',                 'Rpt101.rmf',  '系统默认样式', 'Y', 'Y'),
    ('201',  '商品动态库存',             'Rpt201.rmf',  '系统默认样式', 'Y', 'Y'),
    ('301',  '库存初装单',               'Rpt301.rmf',  '系统默认样式', 'Y', 'Y'),
    ('401',  '库存报损单',               'Rpt401.rmf',  '系统默认样式', 'Y', 'Y'),
    ('501',  '库存调价单',               'Rpt501.rmf',  '系统默认样式', 'Y', 'Y'),
    ('601',  '库存盘点单',               'Rpt601.rmf',  '系统默认样式', 'Y', 'Y'),
    ('701',  '库存拆零单',               'Rpt701.rmf',  '系统默认样式', 'Y', 'Y'),
    ('801',  '零售出库单',               'Rpt801.rmf',  '系统默认样式', 'Y', 'Y'),
    ('802',  '零售情况统计表',           'Rpt802.rmf',  '系统默认样式', 'Y', 'Y'),
    ('8021', '零售药品排行汇总表',       'Rpt8021.rmf', '系统默认样式', 'Y', 'Y'),
    ('8022', '按收费员销售情况汇总表',   'Rpt8022.rmf', '系统默认样式', 'Y', 'Y'),
    ('8023', '按结算方式销售情况汇总表', 'Rpt8023.rmf', '系统默认样式', 'Y', 'Y'),
    ('8024', '按客户性质销售情况汇总表', 'Rpt8024.rmf', '系统默认样式', 'Y', 'Y'),
    ('8025', '按商品类别销售情况汇总表', 'Rpt8025.rmf', '系统默认样式', 'Y', 'Y'),
    ('8026', '按剂型销售情况汇总表',     'Rpt8026.rmf', '系统默认样式', 'Y', 'Y'),
    ('8027', '按单据日期销售情况汇总表', 'Rpt8027.rmf', '系统默认样式', 'Y', 'Y'),
    ('8028', '药品缺药一览表',           'Rpt8028.rmf', '系统默认样式', 'Y', 'Y'),
    ('8029', '零售会员管理档案',         'Rpt8029.rmf', '系统默认样式', 'Y', 'Y'),
    ('8030', '采购情况统计表',           'Rpt8030.rmf', '系统默认样式', 'Y', 'Y'),
    ('901',  '采购入库单',               'Rpt901.rmf',  '系统默认样式', 'Y', 'Y'),
    ('902',  '采购药品排行汇总表',       'Rpt902.rmf',  '系统默认样式', 'Y', 'Y'),
    ('9021', '按采购员采购情况汇总表',   'Rpt9021.rmf', '系统默认样式', 'Y', 'Y'),
    ('9022', '按供应商采购情况汇总表',   'Rpt9022.rmf', '系统默认样式', 'Y', 'Y'),
    ('9023', '按剂型采购情况汇总表',     'Rpt9023.rmf', '系统默认样式', 'Y', 'Y'),
    ('9024', '按商品类别采购情况汇总表', 'Rpt9024.rmf', '系统默认样式', 'Y', 'Y'),
    ('9025', '近销期药品催销表',         'Rpt9025.rmf', '系统默认样式', 'Y', 'Y'),
    ('9026', '失效药品一栏表',           'Rpt9026.rmf', '系统默认样式', 'Y', 'Y'),
    ('9027', '单个商品采购历史',         'Rpt9027.rmf', '系统默认样式', 'Y', 'Y');
