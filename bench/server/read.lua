-- wrk: the stars board's top 10 and the caller's own rank, from a random player.
local tokens = {}

function init(args)
  for line in io.lines(os.getenv("BENCH_TOKENS")) do
    tokens[#tokens + 1] = line
  end
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16) % 100000)
end

function request()
  return wrk.format("GET", "/v1/leaderboards/CgkIq4Ds9L8eEAIQAQ?top=10&around=0", {
    ["Authorization"] = "Bearer " .. tokens[math.random(#tokens)]})
end
