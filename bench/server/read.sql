-- pgbench: the read's own statement for a random seeded player (the token's
-- row, the player's entry and the count inside its score bucket), the most
-- the database gives the server's read on these cores.
\set id random(1, 100000)
SELECT t.account_id::text, t.hash, b.score, bucket_of(0::smallint, b.score),
       (SELECT count(*) FROM board_scores o WHERE o.board = 0 AND o.score > b.score
          AND o.score < (bucket_of(0::smallint, b.score) + 1) * bucket_width(0::smallint)), a.name
FROM tokens t JOIN accounts a ON a.id = t.account_id
LEFT JOIN board_scores b ON b.board = 0 AND b.account_id = t.account_id WHERE t.id = :id;
