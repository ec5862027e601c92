-- Ranks without counting every better player: players per score bucket
-- (one star; one second of the endless record), spread over a few shard
-- rows so concurrent submits do not queue on one hot counter. A rank is the
-- sum of the buckets above plus a count inside the player's own bucket.
CREATE FUNCTION bucket_width(board smallint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN board = 0 THEN 1::bigint ELSE 1000::bigint END $$;

CREATE FUNCTION bucket_of(board smallint, score bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT score / bucket_width(board) $$;

CREATE TABLE board_counts (
    board smallint NOT NULL,
    bucket bigint NOT NULL,
    shard smallint NOT NULL,
    n bigint NOT NULL,
    PRIMARY KEY (board, bucket, shard)
);

CREATE FUNCTION board_count_add(p_board smallint, p_bucket bigint, p_delta integer) RETURNS void
LANGUAGE sql AS $$
    INSERT INTO board_counts AS c (board, bucket, shard, n)
    VALUES (p_board, p_bucket, floor(random() * 8)::smallint, p_delta)
    ON CONFLICT (board, bucket, shard) DO UPDATE SET n = c.n + excluded.n
$$;

-- The lower bucket is always locked first, so two changes cannot deadlock.
CREATE FUNCTION board_count_trigger() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    old_bucket bigint;
    new_bucket bigint;
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM board_count_add(NEW.board, bucket_of(NEW.board, NEW.score), 1);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM board_count_add(OLD.board, bucket_of(OLD.board, OLD.score), -1);
    ELSE
        old_bucket := bucket_of(OLD.board, OLD.score);
        new_bucket := bucket_of(NEW.board, NEW.score);
        IF old_bucket < new_bucket THEN
            PERFORM board_count_add(OLD.board, old_bucket, -1);
            PERFORM board_count_add(NEW.board, new_bucket, 1);
        ELSIF old_bucket > new_bucket THEN
            PERFORM board_count_add(NEW.board, new_bucket, 1);
            PERFORM board_count_add(OLD.board, old_bucket, -1);
        END IF;
    END IF;
    RETURN NULL;
END
$$;

CREATE TRIGGER board_scores_count AFTER INSERT OR DELETE OR UPDATE OF score ON board_scores
    FOR EACH ROW EXECUTE FUNCTION board_count_trigger();

INSERT INTO board_counts (board, bucket, shard, n)
SELECT board, bucket_of(board, score), 0, count(*) FROM board_scores GROUP BY 1, 2;

-- A result in one call and one commit. The account's row lock puts one
-- player's submits in a row, so the total computed after it holds them all.
CREATE FUNCTION submit_result(p_account uuid, p_stage integer, p_speed integer, p_won boolean, p_stars integer,
                              p_time bigint, p_score bigint, p_verified boolean) RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    total bigint;
BEGIN
    PERFORM 1 FROM accounts WHERE id = p_account FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO best_results AS b (account_id, stage, speed, won, stars, time_ms, score, verified)
    VALUES (p_account, p_stage, p_speed, p_won, p_stars, p_time, p_score, p_verified)
    ON CONFLICT (account_id, stage, speed) DO UPDATE SET
        won = b.won OR excluded.won, stars = GREATEST(b.stars, excluded.stars),
        time_ms = GREATEST(b.time_ms, excluded.time_ms), score = GREATEST(b.score, excluded.score),
        verified = b.verified OR excluded.verified, attempts = b.attempts + 1, updated_at = now();
    IF p_won THEN
        UPDATE accounts SET furthest_stage = p_stage WHERE id = p_account AND furthest_stage < p_stage;
    END IF;
    IF p_stage BETWEEN 1 AND 25 THEN
        SELECT coalesce(sum(stars), 0) INTO total FROM best_results
        WHERE account_id = p_account AND stage BETWEEN 1 AND 25;
        INSERT INTO board_scores AS s (board, account_id, score, computed) VALUES (0, p_account, total, true)
        ON CONFLICT (board, account_id) DO UPDATE SET score = excluded.score, computed = true, updated_at = now()
        WHERE s.score <> excluded.score OR NOT s.computed;
    ELSIF p_stage = 26 AND p_won THEN
        INSERT INTO board_scores AS s (board, account_id, score, computed) VALUES (1, p_account, p_time, true)
        ON CONFLICT (board, account_id) DO UPDATE SET
            score = CASE WHEN s.computed THEN GREATEST(s.score, excluded.score) ELSE excluded.score END,
            computed = true, updated_at = now()
        WHERE NOT s.computed OR s.score < excluded.score;
    END IF;
    RETURN true;
END
$$;
