-- Accounts, their device tokens and join codes. Secrets are kept as SHA-256
-- hex digests only.
CREATE TABLE accounts (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    furthest_stage integer NOT NULL DEFAULT 0
);

CREATE TABLE tokens (
    id bigserial PRIMARY KEY,
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    hash text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX tokens_account ON tokens (account_id);

CREATE TABLE join_codes (
    hash text PRIMARY KEY,
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    expires_at timestamptz NOT NULL
);
CREATE INDEX join_codes_account ON join_codes (account_id);

-- Each player's best per stage and speed; boards are computed from these.
CREATE TABLE best_results (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    stage smallint NOT NULL,
    speed smallint NOT NULL,
    won boolean NOT NULL,
    stars smallint NOT NULL,
    time_ms bigint NOT NULL,
    score bigint NOT NULL,
    verified boolean NOT NULL,
    attempts integer NOT NULL DEFAULT 1,
    updated_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (account_id, stage, speed)
);

-- One row per player and board. `computed` rows come from results and are
-- never lowered by a claimed score. Ties order by account id, so the index
-- serves the board forwards and backwards.
CREATE TABLE board_scores (
    board smallint NOT NULL,
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    score bigint NOT NULL,
    computed boolean NOT NULL,
    updated_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (board, account_id)
);
CREATE INDEX board_scores_rank ON board_scores (board, score, account_id);

-- What the game claimed through submitScore, kept apart from the computed boards.
CREATE TABLE claimed_scores (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    board smallint NOT NULL,
    score bigint NOT NULL,
    PRIMARY KEY (account_id, board)
);

CREATE TABLE achievements (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    achievement smallint NOT NULL,
    state smallint NOT NULL,
    steps integer NOT NULL,
    PRIMARY KEY (account_id, achievement)
);

-- Request ids already applied, so a repeated increment or upload is a no-op.
CREATE TABLE applied_requests (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    request_id text NOT NULL,
    applied_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (account_id, request_id)
);

CREATE TABLE progress (
    account_id uuid PRIMARY KEY REFERENCES accounts (id) ON DELETE CASCADE,
    "values" jsonb NOT NULL,
    version bigint NOT NULL
);

-- Coins as each device's running earned and spent sums.
CREATE TABLE device_coins (
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    device_id text NOT NULL,
    earned bigint NOT NULL,
    spent bigint NOT NULL,
    settings jsonb NOT NULL DEFAULT '{}',
    PRIMARY KEY (account_id, device_id)
);

CREATE TABLE events (
    id bigserial PRIMARY KEY,
    account_id uuid REFERENCES accounts (id) ON DELETE CASCADE,
    name text NOT NULL,
    params jsonb NOT NULL,
    event_time timestamptz NOT NULL,
    received_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX events_account ON events (account_id);

-- Daily roll-ups the report reads, kept as events arrive so the page does not
-- depend on how many events are stored.
CREATE TABLE event_daily (
    day date NOT NULL,
    name text NOT NULL,
    n bigint NOT NULL,
    total double precision NOT NULL,
    PRIMARY KEY (day, name)
);

CREATE TABLE daily_players (
    day date NOT NULL,
    account_id uuid NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
    PRIMARY KEY (day, account_id)
);
CREATE INDEX accounts_furthest ON accounts (furthest_stage);
