// Many users saving and searching at once on a server, each a thread with a connection of its own
// (tests/support/serverusers.h): Tarvo's save and search code against its floor, the same
// statements sent through bare libpq. Every user's round is a search, a new record with its record
// counter and a save of that record as a shown one; all users together make the same number of
// saves at each size. Reports saves per second and the 95th-percentile save time. Needs a server:
// TARVO_TEST_SERVER names one whose superuser may make databases (scripts/bench starts one).
#include "support/serverdatabase.h"
#include "support/serverusers.h"

#include <benchmark/benchmark.h>

using namespace tarvo;
using namespace tarvo::test;

namespace {

constexpr int kRoundsOfAllUsers = 2000;

template <class User> void serverLoad(benchmark::State &state)
{
    if (testServer().isEmpty()) {
        state.SkipWithError("TARVO_TEST_SERVER names no server (scripts/bench starts one)");
        return;
    }
    const int users = int(state.range(0));
    LoadResult result;
    for (auto _ : state) {
        state.PauseTiming();
        ServerDatabase database;
        {
            SqlConnection setup;
            setup.setDatabase(database.location());
            setup.open();
            setup.createSchema(orderTables());
            setup.execute(QStringLiteral("INSERT INTO customers (name) VALUES ('Ada')"));
        }
        state.ResumeTiming();
        result = runLoad<User>(database.location(), users, kRoundsOfAllUsers / users);
        state.SetIterationTime(result.seconds);
    }
    state.counters["saves/s"] = result.savesPerSecond();
    state.counters["p95_ms"] = result.p95();
    state.counters["p50_ms"] = percentile(result.saveMs, 0.5);
    state.counters["errors"] = double(result.errors.size());
    if (!result.errors.isEmpty())
        state.SkipWithError(result.errors.first().toStdString().c_str());
}

void BM_TarvoServerLoad(benchmark::State &state)
{
    serverLoad<TarvoUser>(state);
}
void BM_LibpqFloorServerLoad(benchmark::State &state)
{
    serverLoad<FloorUser>(state);
}

} // namespace

BENCHMARK(BM_TarvoServerLoad)
    ->ArgName("users")
    ->Arg(20)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LibpqFloorServerLoad)
    ->ArgName("users")
    ->Arg(20)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
