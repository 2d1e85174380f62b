-- What the PostgreSQL database keeps up to date by itself, whoever writes the rows: the ledger's
-- running total and the drug search index. The script builds them from the rows there are, in
-- one transaction: with the schema for a new database, and when the program opens a database
-- that lacks any of them (UpgradeSchema). It may run again at any time. It needs no extension:
-- only the right to create tables, functions and indexes in the schema, which the tables need.

-- The ledger's total: the sum of 实收 × 增减 over every _Funding row (row 编号 1). A post takes
-- it with funding_total(), which locks row 1 until the post's transaction ends, so posts follow
-- one another and each balance is the sum over every row before it. Changes made while nobody
-- holds that lock (a record deleted, an entry edited) do not wait for it: they leave their
-- difference in _FundingChange, and the next post adds the differences in.
CREATE TABLE IF NOT EXISTS _FundingTotal (编号 integer PRIMARY KEY, 余额 double precision NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS _FundingChange (
    编号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    差额 double precision NOT NULL
);
LOCK TABLE _Funding IN SHARE ROW EXCLUSIVE MODE;
DROP TRIGGER IF EXISTS tr_funding_total ON _Funding;
DELETE FROM _FundingChange;
DELETE FROM _FundingTotal;
INSERT INTO _FundingTotal(编号, 余额)
    SELECT 1, coalesce(sum(实收 * 增减), 0) FROM (SELECT 实收, 增减 FROM _Funding ORDER BY 编号) AS rows;

CREATE OR REPLACE FUNCTION funding_total() RETURNS double precision LANGUAGE plpgsql AS $$
DECLARE
    total double precision;
    changes bigint;
    difference double precision;
BEGIN
    SELECT 余额 INTO total FROM _FundingTotal WHERE 编号 = 1 FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'the ledger total is missing';
    END IF;
    -- One statement sees every change committed before the lock was had, and takes exactly
    -- those: one made meanwhile stays for the next post.
    WITH taken AS (DELETE FROM _FundingChange RETURNING 编号, 差额)
    SELECT count(*), coalesce(sum(差额 ORDER BY 编号), 0) INTO changes, difference FROM taken;
    IF changes > 0 THEN
        total := total + difference;
        UPDATE _FundingTotal SET 余额 = total WHERE 编号 = 1;
    END IF;
    -- The changes of this transaction now go straight into the total it holds.
    PERFORM set_config('clinic.funding_total', 'held', true);
    RETURN total;
END $$;

CREATE OR REPLACE FUNCTION funding_total_change() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    difference double precision := 0;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        difference := difference - coalesce(OLD.实收 * OLD.增减, 0);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        difference := difference + coalesce(NEW.实收 * NEW.增减, 0);
    END IF;
    IF TG_OP = 'UPDATE' AND OLD.实收 IS NOT DISTINCT FROM NEW.实收 AND OLD.增减 IS NOT DISTINCT FROM NEW.增减 THEN
        RETURN NULL;
    END IF;
    IF current_setting('clinic.funding_total', true) = 'held' THEN
        UPDATE _FundingTotal SET 余额 = 余额 + difference WHERE 编号 = 1;
    ELSE
        INSERT INTO _FundingChange(差额) VALUES (difference);
    END IF;
    RETURN NULL;
END $$;

CREATE TRIGGER tr_funding_total AFTER INSERT OR UPDATE OF 实收, 增减 OR DELETE ON _Funding
    FOR EACH ROW EXECUTE FUNCTION funding_total_change();

-- Every batch's 药品名称 and 简拼 as the characters and the pairs of characters of their lower
-- case (GIN): a typed fragment's pairs (its character when it has one) find the batches that
-- hold them all, and the search then keeps those that hold the fragment itself.
DROP INDEX IF EXISTS ix_spkc_search;
CREATE OR REPLACE FUNCTION drug_search_grams(t text) RETURNS text[]
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
    SELECT string_to_array(s, NULL) || ARRAY(SELECT substr(s, i, 2) FROM generate_series(1, length(s) - 1) AS i)
    FROM lower(t) AS s
$$;
CREATE INDEX ix_spkc_search ON YD_Spkc USING gin ((drug_search_grams(药品名称) || drug_search_grams(简拼)));

-- The batches in stock in 编号 order: a search that matches many batches lists its first rows
-- without reading the batches that were sold out long ago.
CREATE INDEX IF NOT EXISTS ix_spkc_in_stock ON YD_Spkc (编号) WHERE 库存数量 > 0;
