// Saving and loading an arrangement of 2,000 objects: JsonNode against nlohmann's own value type
// on the same document. The target is JsonNode within 3x of nlohmann for both directions.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/json.h"

namespace {

const std::string& Document()
{
    // Built by the first call and kept, so the benchmarks share one text and the cost of composing
    // it stays out of their timed loops.
    static const std::string text = [] {
        std::string s = R"({"items":[)";
        for (int i = 0; i < 2000; ++i) {
            if (i)
                s += ',';
            // For i = 18 the name is "Cup 18", the guid ends in 100000000018, the path in cup_1
            // (18 % 17), x is 4.5 and state is "2" (18 % 4). State is written as a quoted string,
            // not a number.
            s += R"({"name":"Cup )" + std::to_string(i) + R"(","guid":"3f2b8c1e-9a4d-4e6f-8b2a-)" +
                 std::to_string(100000000000 + i) + R"(","path":"kitchen/shelf/cup_)" + std::to_string(i % 17) +
                 R"(","pos":[)" + std::to_string(i * 0.25) + R"(,2,-3.5],"rot":[0,0,0.7071068,0.7071068],"state":")" +
                 std::to_string(i % 4) + R"("})";
        }
        s += "]}";
        return s;
    }();
    return text;
}

void JsonNodeParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        auto result = engine::JsonNode::Parse(text);
        // The parsed tree dies at the end of each pass, so its teardown is timed too, here and in
        // NlohmannParse alike.
        benchmark::DoNotOptimize(result.node);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void NlohmannParse(benchmark::State& state)
{
    const std::string& text = Document();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void JsonNodeToString(benchmark::State& state)
{
    // Parsed before the loop, so that only the serialising is timed.
    auto node = engine::JsonNode::Parse(Document()).node;
    for (auto _ : state) {
        std::string out = node.ToString();
        benchmark::DoNotOptimize(out);
    }
}

void NlohmannDump(benchmark::State& state)
{
    auto value = nlohmann::json::parse(Document());
    for (auto _ : state) {
        std::string out = value.dump();
        benchmark::DoNotOptimize(out);
    }
}

// What the game actually does with the file: read the fields of every item.
void JsonNodeReadFields(benchmark::State& state)
{
    auto node = engine::JsonNode::Parse(Document()).node;
    for (auto _ : state) {
        float sum = 0;
        for (const engine::JsonNode& item : node["items"].Children()) {
            // The numbers are gathered into sum, which is handed to DoNotOptimize after the items,
            // so the compiler can't drop the reads. The name doesn't enter the sum and needs a
            // call of its own. AsInt has to convert here, since state is stored as text.
            sum += item["pos"].AsVector3().x + item["rot"].AsQuaternion().w + float(item["state"].AsInt());
            benchmark::DoNotOptimize(item["name"].AsString());
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(JsonNodeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonNodeToString)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(JsonNodeReadFields)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
