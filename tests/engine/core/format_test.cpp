/*
 * Compares the text that format returns with fixed results for ordinary directives, widths and
 * flags, arguments of other kinds than the directive names, and broken format strings. Each table
 * calls format while it is being built, and a loop then compares got with want. One test also
 * gathers log warnings through a temporary sink, and the last switches the process locale for a
 * single call.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace {

using eng::format;

struct Case {
    std::string got;
    const char* want;
};

TEST(Format, TheGamesFormatTexts) {
    const std::string name = "Fougère bleue";
    // The 64-bit values go through plain %i, %u and %d, so their size must come from the
    // argument's type. INT64_MIN has no positive counterpart in int64_t: negating it to print the
    // digits would overflow.
    const Case cases[] = {
        {format("Nouvelle découverte : %s", name), "Nouvelle découverte : Fougère bleue"},
        {format("serveur indisponible (%d)", 503), "serveur indisponible (503)"},
        {format("%02d:%02d", 7, 5), "07:05"},
        {format("%02d", 123), "123"},
        {format("%+d", 5), "+5"},
        {format("%+d", -5), "-5"},
        {format("%+d", 0), "+0"},
        {format("%.1f", 2.25), "2.2"},  // 2.25 is exact: round half to even, like printf
        {format("%.1f", 2.35f), "2.3"},  // the float is 2.3499999
        {format("%.1f", -0.04), "-0.0"},
        {format("%.0f", 2.5), "2"},
        {format("%f", 1.5), "1.500000"},
        {format("%.2f km", 1234.5678), "1234.57 km"},
        {format("100%%"), "100%"},
        {format("%d%%", 42), "42%"},
        {format("%x / %X / %#x", 255, 255, 255), "ff / FF / 0xff"},
        {format("%i", int64_t(-9007199254740993)), "-9007199254740993"},
        {format("%u", uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {format("%d", INT64_MIN), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, WidthsFlagsAndArgumentKinds) {
    const std::string_view view = "vue";
    const char* cstr = "c";
    const char* null_text = nullptr;
    // Arguments are converted to suit the directive: %d cuts 3.99 to 3 and %.1f takes an integer.
    // A null C string prints as nothing. Precision counts characters too, so %.2s keeps "ét",
    // which is three bytes.
    const Case cases[] = {
        {format("[%5s]", "ab"), "[   ab]"},
        {format("[%-5s]", "ab"), "[ab   ]"},
        {format("[%5s]", "été"), "[  été]"},  // widths count characters
        {format("[%.2s]", "été"), "[ét]"},
        {format("[%6.2f]", 3.14159), "[  3.14]"},
        {format("[%06.2f]", -3.14159), "[-03.14]"},
        {format("[%-6d]", 42), "[42    ]"},
        {format("[%05d]", -42), "[-0042]"},
        {format("[% d]", 42), "[ 42]"},
        {format("[%.3d]", 7), "[007]"},
        {format("%s %s %s %s", view, cstr, std::string("str"), null_text), "vue c str "},
        {format("%s/%s", true, false), "true/false"},
        {format("%d", true), "1"},
        {format("%s", 0.1f), "0.1"},
        {format("%s", 2.5), "2.5"},
        {format("%s", 42), "42"},
        {format("%d", 3.99), "3"},
        {format("%d", -3.99f), "-3"},
        {format("%.1f", 3), "3.0"},
        {format("%c%c", 'A', 0xE9), "Aé"},
        {format("%c", "élan"), "é"},
        {format("%ld %lld %zu", 1L, 2LL, size_t(3)), "1 2 3"},
        {format("%e", 12345.678), "1.234568e+04"},
        {format("%g", 0.0001), "0.0001"},
        {format("%.3g", 1234567.0), "1.23e+06"},
        {format("%f %F", 1.0 / 0.0, -1.0 / 0.0), "inf -INF"},
        {format("%5.1f", 0.0 / 0.0), "  nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchesNeverCrashAndAreLogged) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // ends.
    eng::set_log_sink([&](eng::LogLevel level, std::string_view m) {
        if (level == eng::LogLevel::Warning) warnings.emplace_back(m);
    });
    // A directive without an argument is copied as written, and a spare argument is dropped. An
    // unknown directive uses up no argument: in "%q %s" the single "x" goes to %s.
    const Case cases[] = {
        {format("%s et %s", "un"), "un et %s"},
        {format("%d"), "%d"},
        {format("%05.1f"), "%05.1f"},
        {format("sans directive", 1, 2), "sans directive"},
        {format("%d", "texte"), "texte"},
        {format("fin %"), "fin %"},
        {format("%q %s", "x"), "%q x"},
        {format("%"), "%"},
    };
    eng::set_log_sink(nullptr);
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // Five warnings for eight calls: at least three of these forms pass without one.
    EXPECT_EQ(warnings.size(), 5u);
    warnings.clear();
    EXPECT_EQ(format("%s", "ok"), "ok");
    EXPECT_TRUE(warnings.empty());
}

TEST(Format, IgnoresTheProcessLocale) {
    // A locale with a decimal comma, when the machine has one.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the text behind the pointer, so the name is copied
    // first.
    std::string saved = old ? old : "C";
    bool changed = std::setlocale(LC_ALL, "fr_FR.UTF-8") || std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string got = format("%.1f|%s|%d", 1.5, 2.5, 1000000);
    // Restored before the checks, so that later tests run in the locale they expect.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(got, "1.5|2.5|1000000");
    if (!changed) GTEST_LOG_(INFO) << "no comma locale installed; checked in the C locale only";
}

}  // namespace
