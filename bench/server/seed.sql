-- 100,000 players with known tokens, 1,000,000 best results (ten stage and
-- speed pairs each), the boards computed from them, and 30 days of analytics.
\set ON_ERROR_STOP on
CREATE TABLE bench_ids AS SELECT n, gen_random_uuid() AS id FROM generate_series(1, 100000) AS n;
INSERT INTO accounts (id, name, furthest_stage) SELECT id, 'Bench ' || n, n % 26 FROM bench_ids;
INSERT INTO tokens (account_id, hash)
SELECT id, encode(sha256(convert_to('bench-secret-' || n, 'UTF8')), 'hex') FROM bench_ids ORDER BY n;
INSERT INTO best_results (account_id, stage, speed, won, stars, time_ms, score, verified)
SELECT b.id, 1 + (b.n + k) % 25, k % 3, (b.n * 7 + k) % 4 > 0, (b.n * 7 + k) % 4, 30000 + (b.n * 13 + k) % 90000,
       (b.n * 31 + k) % 5000, false
FROM bench_ids b CROSS JOIN generate_series(0, 9) AS k;
INSERT INTO board_scores (board, account_id, score, computed)
SELECT 0, account_id, sum(stars), true FROM best_results GROUP BY account_id;
INSERT INTO board_scores (board, account_id, score, computed)
SELECT 1, id, 60000 + (n * 7919) % 600000, true FROM bench_ids WHERE n % 3 = 0;
INSERT INTO daily_players (day, account_id)
SELECT current_date - (n % 30), id FROM bench_ids;
INSERT INTO event_daily (day, name, n, total)
SELECT current_date - d, 'stage_' || s || '_' || sp || '_' || kind, 100 + (d * s) % 50, 100
FROM generate_series(0, 29) d, generate_series(1, 27) s, unnest(ARRAY['1x', '2x', 'slow']) sp,
     unnest(ARRAY['clear', 'fail', 'ad_buff_7', 'ad_buff_8', 'survival_time', 'challenge_times']) kind;
INSERT INTO event_daily (day, name, n, total)
SELECT current_date - d, name, 500, 500 * 20 FROM generate_series(0, 29) d,
       unnest(ARRAY['earn_virtual_currency', 'spend_virtual_currency']) name;
VACUUM ANALYZE;
-- The seed's own checkpoint, before the measurement rather than during it.
CHECKPOINT;
