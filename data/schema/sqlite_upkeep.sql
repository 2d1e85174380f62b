-- What the SQLite database keeps up to date by itself, whoever writes the rows: the ledger's
-- running total and the drug search index. The script builds them from the rows there are, in
-- one transaction: with the schema for a new database, and when the program opens a database
-- that lacks any of them (UpgradeSchema). It may run again at any time.

-- The sum of 实收 × 增减 over every _Funding row (row 编号 1), added to in 编号 order as the
-- rows come, exactly as the full sum adds them: a post reads its balance here.
CREATE TABLE IF NOT EXISTS _FundingTotal (编号 INTEGER PRIMARY KEY, 余额 REAL NOT NULL DEFAULT 0);
DROP TRIGGER IF EXISTS tr_funding_total_insert;
DROP TRIGGER IF EXISTS tr_funding_total_update;
DROP TRIGGER IF EXISTS tr_funding_total_delete;
DELETE FROM _FundingTotal;
INSERT INTO _FundingTotal(编号, 余额) SELECT 1, coalesce(sum(实收 * 增减), 0.0) FROM _Funding;
CREATE TRIGGER tr_funding_total_insert AFTER INSERT ON _Funding BEGIN
    UPDATE _FundingTotal SET 余额 = 余额 + coalesce(new.实收 * new.增减, 0.0) WHERE 编号 = 1;
END;
CREATE TRIGGER tr_funding_total_update AFTER UPDATE OF 实收, 增减 ON _Funding
WHEN old.实收 IS NOT new.实收 OR old.增减 IS NOT new.增减 BEGIN
    UPDATE _FundingTotal
    SET 余额 = 余额 + (coalesce(new.实收 * new.增减, 0.0) - coalesce(old.实收 * old.增减, 0.0))
    WHERE 编号 = 1;
END;
CREATE TRIGGER tr_funding_total_delete AFTER DELETE ON _Funding BEGIN
    UPDATE _FundingTotal SET 余额 = 余额 - coalesce(old.实收 * old.增减, 0.0) WHERE 编号 = 1;
END;

-- Every batch's 药品名称 and 简拼 by their three-character pieces (FTS5 trigram, letter case
-- folded), for the search of a name fragment. Two padding characters end each text, so every
-- character and every pair of characters typed begins some indexed piece: the pieces that
-- begin with one or two typed characters find their batches too. The rows stay in YD_Spkc;
-- the index keeps no copy of them.
CREATE VIRTUAL TABLE IF NOT EXISTS _DrugSearch
    USING fts5(药品名称, 简拼, content='', tokenize='trigram', detail='none', columnsize=0);
DROP TRIGGER IF EXISTS tr_drug_search_insert;
DROP TRIGGER IF EXISTS tr_drug_search_update;
DROP TRIGGER IF EXISTS tr_drug_search_delete;
INSERT INTO _DrugSearch(_DrugSearch) VALUES ('delete-all');
INSERT INTO _DrugSearch(rowid, 药品名称, 简拼)
    SELECT 编号, coalesce(药品名称, '') || char(1, 1), coalesce(简拼, '') || char(1, 1) FROM YD_Spkc;
CREATE TRIGGER tr_drug_search_insert AFTER INSERT ON YD_Spkc BEGIN
    INSERT INTO _DrugSearch(rowid, 药品名称, 简拼)
    VALUES (new.编号, coalesce(new.药品名称, '') || char(1, 1), coalesce(new.简拼, '') || char(1, 1));
END;
CREATE TRIGGER tr_drug_search_update AFTER UPDATE OF 编号, 药品名称, 简拼 ON YD_Spkc BEGIN
    INSERT INTO _DrugSearch(_DrugSearch, rowid, 药品名称, 简拼)
    VALUES ('delete', old.编号, coalesce(old.药品名称, '') || char(1, 1), coalesce(old.简拼, '') || char(1, 1));
    INSERT INTO _DrugSearch(rowid, 药品名称, 简拼)
    VALUES (new.编号, coalesce(new.药品名称, '') || char(1, 1), coalesce(new.简拼, '') || char(1, 1));
END;
CREATE TRIGGER tr_drug_search_delete AFTER DELETE ON YD_Spkc BEGIN
    INSERT INTO _DrugSearch(_DrugSearch, rowid, 药品名称, 简拼)
    VALUES ('delete', old.编号, coalesce(old.药品名称, '') || char(1, 1), coalesce(old.简拼, '') || char(1, 1));
END;

-- The batches in stock in 编号 order: a search that matches many batches lists its first rows
-- without reading the batches that were sold out long ago.
CREATE INDEX IF NOT EXISTS ix_spkc_in_stock ON YD_Spkc (编号) WHERE 库存数量 > 0;
