-- wrk: a result submit from a random one of the seeded players.
local tokens = {}
local speeds = {"1x", "2x", "slow"}

function init(args)
  for line in io.lines(os.getenv("BENCH_TOKENS")) do
    tokens[#tokens + 1] = line
  end
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16) % 100000)
end

function request()
  local stars = math.random(0, 3)
  local body = string.format(
    '{"stage":%d,"speed":"%s","won":%s,"stars":%d,"coins":12,"timeMs":%d,"score":%d}',
    math.random(1, 25), speeds[math.random(1, 3)], stars > 0 and "true" or "false", stars,
    math.random(20000, 200000), math.random(0, 5000))
  return wrk.format("POST", "/v1/results", {
    ["Authorization"] = "Bearer " .. tokens[math.random(#tokens)],
    ["Content-Type"] = "application/json"}, body)
end

function response(status, headers, body)
  if status ~= 200 then
    wrk.thread:set("bad", (wrk.thread:get("bad") or 0) + 1)
  end
end
