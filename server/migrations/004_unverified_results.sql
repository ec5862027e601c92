-- Results the server could not confirm: no replay, a bad one, or one that
-- proves something else. Kept for the makers to read, never on a board; the
-- latest claim per stage and speed.
CREATE TABLE unverified_results (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    stage smallint NOT NULL,
    speed smallint NOT NULL,
    won boolean NOT NULL,
    stars smallint NOT NULL,
    time_ms bigint NOT NULL,
    score bigint NOT NULL,
    reason text NOT NULL,
    attempts integer NOT NULL DEFAULT 1,
    updated_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (account_id, stage, speed)
);
