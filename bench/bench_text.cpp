// The cost of the game's texts: laying out the review prompt's apology (the longest message) in
// its box, as a label does on every change of its text or style, cut at the box or fitted into it
// (drawn smaller until it fits, as the prompt shows it), and drawing its picture, as the SDL
// backend does once a label is shown; one language of each script.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameDriver.h"
#include "engine/Engine.h"
#include "state/NationWordTable.h"

namespace {

struct Language {
    const char* name;
    int index;
};
constexpr Language kLanguages[] = {{"English", 0}, {"Korean", 1},      {"Japanese", 2}, {"Russian", 5},
                                   {"Thai", 11},   {"Vietnamese", 13}, {"Hindi", 14}};

eng::TextStyle apologyStyle() {
    eng::TextStyle style;
    style.fontName = "Arial";
    style.fontSize = 24;
    style.dimensions = eng::Size(340, 133);  // the review prompt's message box
    style.vAlign = eng::TextVAlignment::CENTER;
    style.lineSpacing = 8;
    style.letterSpacing = 2;
    return style;
}

constexpr int kApology = 12;

// The font library keeps the last layout (a label measures, then draws the same text): the
// alignment, which costs nothing to lay out, alternates so that every call is laid out anew.
eng::TextStyle alternate(eng::TextStyle style, bool odd) {
    style.hAlign = odd ? eng::TextHAlignment::RIGHT : eng::TextHAlignment::LEFT;
    return style;
}

void BM_MeasureApology(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    GameDriver driver{GameDriver::Options{}};
    const std::string text = nationword::lookup(kApology, language.index);
    const eng::TextStyle style = apologyStyle();
    auto* fonts = eng::FontLibrary::getInstance();
    bool odd = false;
    for (auto _ : state) benchmark::DoNotOptimize(fonts->measure(text, alternate(style, odd = !odd)));
    state.SetLabel(language.name);
}
BENCHMARK(BM_MeasureApology)->DenseRange(0, int(std::size(kLanguages)) - 1)->Unit(benchmark::kMicrosecond);

void BM_FitApology(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    GameDriver driver{GameDriver::Options{}};
    const std::string text = nationword::lookup(kApology, language.index);
    eng::TextStyle style = apologyStyle();
    style.overflow = eng::TextOverflow::SHRINK;
    auto* fonts = eng::FontLibrary::getInstance();
    bool odd = false;
    for (auto _ : state) benchmark::DoNotOptimize(fonts->measure(text, alternate(style, odd = !odd)));
    state.SetLabel(std::string(language.name) + " at " +
                   std::to_string(fonts->measure(text, style).fontSize));
}
BENCHMARK(BM_FitApology)->DenseRange(0, int(std::size(kLanguages)) - 1)->Unit(benchmark::kMicrosecond);

void BM_RenderApology(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    GameDriver driver{GameDriver::Options{}};
    const std::string text = nationword::lookup(kApology, language.index);
    const eng::TextStyle style = apologyStyle();
    auto* fonts = eng::FontLibrary::getInstance();
    bool odd = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fonts->render(text, alternate(style, odd = !odd)));
        eng::AutoreleasePool::drain();
    }
    state.SetLabel(language.name);
}
BENCHMARK(BM_RenderApology)->DenseRange(0, int(std::size(kLanguages)) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
