-- Request ids are kept long enough for any retry; the housekeeping that
-- forgets older ones reads them by age.
CREATE INDEX applied_requests_age ON applied_requests (applied_at);
CREATE INDEX join_codes_expiry ON join_codes (expires_at);
