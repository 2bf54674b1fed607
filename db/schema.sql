-- The shipped database Qmdb.dtd: every table the program reads or writes.
-- The program never creates or alters tables; this file is the whole data contract.
--
-- Conventions, so that every statement meets the data rules the program relies on:
--  * declared types are INTEGER, REAL, DOUBLE or TEXT only (the Qt SQLite driver types a
--    column from its declared name): money REAL, quantities and points DOUBLE, both with
--    floating-point affinity so that integral values never fall into integer arithmetic;
--  * numeric columns that statements add to, or that a row may leave out, default to 0,
--    so "x = x + n" never meets NULL;
--  * text columns that statements compare, group or look up by ignore letter case;
--  * dates are text "YYYY.MM.DD", times "HH:NN:SS".

-- Settings, company data, last login name and bill-number counters, one text row per key.
CREATE TABLE QmSys (
    FCode  TEXT COLLATE NOCASE,
    FType  TEXT COLLATE NOCASE,
    FValue TEXT,
    UNIQUE (FCode, FType)
);

-- Help pages, keyed like the settings: page id and page title.
CREATE TABLE QmHelp (
    FCode  TEXT COLLATE NOCASE,
    FType  TEXT COLLATE NOCASE,
    FValue TEXT,
    UNIQUE (FCode, FType)
);

-- Users and the log of logins and opened windows.
CREATE TABLE QmUser (
    FUserCode TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    FUserName TEXT,
    FPassword TEXT,
    FManager  TEXT,
    FMemo     TEXT
);

CREATE TABLE QmUserLog (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    FUserCode  TEXT COLLATE NOCASE,
    FUserName  TEXT,
    FModelName TEXT,
    FDate      TEXT,
    FTime      TEXT,
    FComputer  TEXT,
    FIP        TEXT
);
CREATE INDEX IX_QmUserLog_FUserCode ON QmUserLog (FUserCode);

-- Report templates per report id; Flag 'Y' marks the default, IsSys 'Y' a shipped one.
CREATE TABLE QmPrintMode (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    PrintID   TEXT COLLATE NOCASE,
    PrintName TEXT,
    FileName  TEXT,
    Memo      TEXT,
    IsSys     TEXT,
    Flag      TEXT COLLATE NOCASE
);
CREATE INDEX IX_QmPrintMode_PrintID ON QmPrintMode (PrintID);

-- Product catalogue, one row per product.
CREATE TABLE QmSpjk (
    Fspid   INTEGER PRIMARY KEY,
    Fszm    TEXT COLLATE NOCASE,
    Fpym    TEXT COLLATE NOCASE,
    Fwbm    TEXT COLLATE NOCASE,
    Fspmc   TEXT,
    Fsptymc TEXT,
    Fspgg   TEXT,
    Fspcd   TEXT,
    Fpzwh   TEXT,
    FSplb   TEXT COLLATE NOCASE,
    Fspdw   TEXT COLLATE NOCASE,
    Fspcldw TEXT,
    FLsj    REAL DEFAULT 0,
    FClsj   REAL DEFAULT 0,
    FClxs   DOUBLE DEFAULT 0,
    Fzhjj   REAL DEFAULT 0,
    Fjqj    REAL DEFAULT 0,
    Fjx     TEXT COLLATE NOCASE,
    Fhw     TEXT COLLATE NOCASE,
    FYllb   TEXT COLLATE NOCASE,
    Fkcsx   DOUBLE DEFAULT 0,
    Fkcxx   DOUBLE DEFAULT 0,
    FCflx   TEXT,
    Fspnm   TEXT COLLATE NOCASE,
    FQmCl   TEXT,
    Fycyp   TEXT
);
CREATE INDEX IX_QmSpjk_Fszm ON QmSpjk (Fszm);

-- Stock, one row per product and batch; the running totals are independent counters.
-- The (SPID, PH) key also serves every look-up by product alone.
CREATE TABLE T3_Spk (
    SPID   INTEGER,
    PH     TEXT COLLATE NOCASE,
    Cbj    REAL NOT NULL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Kcsl   DOUBLE NOT NULL DEFAULT 0,
    Rksl   DOUBLE DEFAULT 0,
    Cksl   DOUBLE DEFAULT 0,
    Qtsl   DOUBLE DEFAULT 0,
    Sysl   DOUBLE DEFAULT 0,
    Jzsl   DOUBLE DEFAULT 0,
    XqText TEXT,
    UNIQUE (SPID, PH)
);

-- Shortage register: quantity asked for per product, accumulated.
CREATE TABLE T3_YpQyDj (
    FSpid INTEGER,
    FSL   DOUBLE DEFAULT 0
);
CREATE INDEX IX_T3_YpQyDj_FSpid ON T3_YpQyDj (FSpid);

-- Bill masters, one row per bill, one table per bill kind: purchase receipt, counter sale,
-- initial stock, loss report, stock count, price change, stock split. State is
-- '草稿', '待核' or '登帐'.
CREATE TABLE T2_Cgrkd (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_Cgrkd_Djrq ON T2_Cgrkd (Djrq);
CREATE INDEX IX_T2_Cgrkd_State ON T2_Cgrkd (State);

-- The counter sale also keeps the customer kind and the time of the sale.
CREATE TABLE T2_YpLsCk (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT,
    KhXz   TEXT COLLATE NOCASE,
    DjTime TEXT
);
CREATE INDEX IX_T2_YpLsCk_Djrq ON T2_YpLsCk (Djrq);
CREATE INDEX IX_T2_YpLsCk_State ON T2_YpLsCk (State);

CREATE TABLE T2_Czd (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_Czd_Djrq ON T2_Czd (Djrq);
CREATE INDEX IX_T2_Czd_State ON T2_Czd (State);

CREATE TABLE T2_YpBs (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_YpBs_Djrq ON T2_YpBs (Djrq);
CREATE INDEX IX_T2_YpBs_State ON T2_YpBs (State);

-- The stock count writes no cost or retail total: both keep their default.
CREATE TABLE T2_YpPd (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_YpPd_Djrq ON T2_YpPd (Djrq);
CREATE INDEX IX_T2_YpPd_State ON T2_YpPd (State);

CREATE TABLE T2_YpDj (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_YpDj_Djrq ON T2_YpDj (Djrq);
CREATE INDEX IX_T2_YpDj_State ON T2_YpDj (State);

CREATE TABLE T2_YpCl (
    DjID   TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
    Djrq   TEXT,
    Djfs   TEXT,
    Vender TEXT COLLATE NOCASE,
    PenNum INTEGER DEFAULT 0,
    SlSum  REAL DEFAULT 0,
    GjeSum REAL DEFAULT 0,
    LseSum REAL DEFAULT 0,
    CGY    TEXT COLLATE NOCASE,
    czy    TEXT COLLATE NOCASE,
    State  TEXT COLLATE NOCASE,
    Shy    TEXT,
    BeiZhu TEXT
);
CREATE INDEX IX_T2_YpCl_Djrq ON T2_YpCl (Djrq);
CREATE INDEX IX_T2_YpCl_State ON T2_YpCl (State);

-- Bill lines, tied to their bill by DjID. No key: lines exist before their master row,
-- and a reversal copies lines with their serial numbers. The lines a reversal copies
-- name the bill they reverse in YDjID (purchase receipt, initial stock, loss report);
-- a database of an earlier version gets the column when the program opens it.
CREATE TABLE T2_CgrkdMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT,
    YDjID  TEXT COLLATE NOCASE
);
CREATE INDEX IX_T2_CgrkdMx_DjID ON T2_CgrkdMx (DjID);
CREATE INDEX IX_T2_CgrkdMx_YDjID ON T2_CgrkdMx (YDjID);
-- the purchase history of one product
CREATE INDEX IX_T2_CgrkdMx_SPID ON T2_CgrkdMx (SPID);

-- Counter-sale lines also keep the price and amount after the member discount.
CREATE TABLE T2_YpLsCkMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT,
    Yhj    REAL DEFAULT 0,
    Yhe    REAL DEFAULT 0
);
CREATE INDEX IX_T2_YpLsCkMx_DjID ON T2_YpLsCkMx (DjID);
-- a product may be deleted only while no line names it (asked of every line table)
CREATE INDEX IX_T2_YpLsCkMx_SPID ON T2_YpLsCkMx (SPID);

CREATE TABLE T2_CzdMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT,
    YDjID  TEXT COLLATE NOCASE
);
CREATE INDEX IX_T2_CzdMx_DjID ON T2_CzdMx (DjID);
CREATE INDEX IX_T2_CzdMx_SPID ON T2_CzdMx (SPID);
CREATE INDEX IX_T2_CzdMx_YDjID ON T2_CzdMx (YDjID);

CREATE TABLE T2_YpBsMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT,
    YDjID  TEXT COLLATE NOCASE
);
CREATE INDEX IX_T2_YpBsMx_DjID ON T2_YpBsMx (DjID);
CREATE INDEX IX_T2_YpBsMx_SPID ON T2_YpBsMx (SPID);
CREATE INDEX IX_T2_YpBsMx_YDjID ON T2_YpBsMx (YDjID);

CREATE TABLE T2_YpPdMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT
);
CREATE INDEX IX_T2_YpPdMx_DjID ON T2_YpPdMx (DjID);
CREATE INDEX IX_T2_YpPdMx_SPID ON T2_YpPdMx (SPID);

CREATE TABLE T2_YpDjMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT
);
CREATE INDEX IX_T2_YpDjMx_DjID ON T2_YpDjMx (DjID);
CREATE INDEX IX_T2_YpDjMx_SPID ON T2_YpDjMx (SPID);

-- Stock-split lines also keep the source unit and stock, the split unit, factor and
-- pack size, and the note the posting writes.
CREATE TABLE T2_YpClMx (
    DjID   TEXT COLLATE NOCASE,
    xh     INTEGER,
    SPID   INTEGER,
    Fspmc  TEXT,
    FSpGG  TEXT,
    SL     DOUBLE DEFAULT 0,
    Gjj    REAL DEFAULT 0,
    Gje    REAL DEFAULT 0,
    Lsj    REAL DEFAULT 0,
    Lse    REAL DEFAULT 0,
    PH     TEXT COLLATE NOCASE,
    XqText TEXT,
    ZLQK   TEXT,
    Jybgs  TEXT,
    FSpDw  TEXT,
    FCldw  TEXT,
    FKcsl  DOUBLE DEFAULT 0,
    FClxs  DOUBLE DEFAULT 0,
    FClgg  TEXT,
    FMemo  TEXT
);
CREATE INDEX IX_T2_YpClMx_DjID ON T2_YpClMx (DjID);
CREATE INDEX IX_T2_YpClMx_SPID ON T2_YpClMx (SPID);

-- Members with their spending total and points, and the log of gift redemptions.
CREATE TABLE T2_YphyGl (
    FHybh TEXT COLLATE NOCASE,
    Fname TEXT COLLATE NOCASE,
    Fpym  TEXT COLLATE NOCASE,
    Fwbm  TEXT COLLATE NOCASE,
    FJe   REAL DEFAULT 0,
    Fjf   DOUBLE DEFAULT 0,
    Ftel  TEXT,
    Fadd  TEXT,
    FBz   TEXT,
    FHytm TEXT COLLATE NOCASE,
    FBx   TEXT,
    FOper TEXT,
    Fdate TEXT
);
CREATE INDEX IX_T2_YphyGl_FHybh ON T2_YphyGl (FHybh);

CREATE TABLE T2_YphyDHLP (
    FDate TEXT,
    FHybh TEXT COLLATE NOCASE,
    Fname TEXT,
    FBx   TEXT,
    FKjjf DOUBLE DEFAULT 0,
    FSyJf DOUBLE DEFAULT 0,
    FDhlp TEXT,
    FOper TEXT
);
CREATE INDEX IX_T2_YphyDHLP_FHybh ON T2_YphyDHLP (FHybh);

-- The twelve dictionaries, all of one shape: number, name, pinyin and wubi codes of the
-- name, easy code. Numbers are not unique by design. The gift dictionary also has an
-- autonumber that orders the gifts.
CREATE TABLE QmYp (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmYl (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE Qmhw (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE Qmjx (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmJldw (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmPzWh (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmGys (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmSCyw (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmYpBs (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmJsfs (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);

CREATE TABLE QmLpDh (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE,
    ID    INTEGER PRIMARY KEY AUTOINCREMENT
);

CREATE TABLE Qmzlzk (
    FCode INTEGER,
    FDesc TEXT COLLATE NOCASE,
    FPY   TEXT COLLATE NOCASE,
    FWB   TEXT COLLATE NOCASE,
    FEC   TEXT COLLATE NOCASE
);
