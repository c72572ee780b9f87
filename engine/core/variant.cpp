/*
 * Reads, compares, parses and writes Variant values without trusting their shape. The typed
 * getters share one lookup, find, which gives null for a missing key or a value that is not a
 * dictionary, and they fall back to the default or to a shared empty container. Because a missing
 * branch reads as an empty container, nested reads can be chained without checks in between.
 */
#include "engine/core/variant.h"

#include <cmath>

namespace eng {

namespace {
// Built on first use and kept until the program ends, so getters can return a reference to it.
const Variant& empty_dict() {
    static const Variant d = Variant::object();
    return d;
}
const Variant& empty_list() {
    static const Variant l = Variant::array();
    return l;
}
const Variant* find(const Variant& d, std::string_view key) {
    if (!d.is_object()) return nullptr;
    auto it = d.find(key);
    return it == d.end() ? nullptr : &*it;
}
}  // namespace

// Returns a reference to v itself when it matches, so the result must not outlive v.
const Variant& as_dict(const Variant& v) { return v.is_object() ? v : empty_dict(); }
const Variant& as_list(const Variant& v) { return v.is_array() ? v : empty_list(); }

double get_number(const Variant& d, std::string_view key, double def) {
    const Variant* v = find(d, key);
    if (!v || !v->is_number()) return def;
    double x = v->get<double>();
    return std::isfinite(x) ? x : def;
}

int64_t get_int(const Variant& d, std::string_view key, int64_t def) {
    const Variant* v = find(d, key);
    if (!v || !v->is_number()) return def;
    if (v->is_number_integer()) {
        // An unsigned value above INT64_MAX would turn negative in the conversion below.
        if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT64_MAX)) return def;
        return v->get<int64_t>();
    }
    double x = v->get<double>();
    // Casting a real outside the int64_t range is undefined; the limits sit just inside 2^63,
    // about 9.22e18. What passes is cut towards zero, so 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(x) || x < -9.2e18 || x > 9.2e18) return def;
    return static_cast<int64_t>(x);
}

bool get_bool(const Variant& d, std::string_view key, bool def) {
    const Variant* v = find(d, key);
    return (v && v->is_boolean()) ? v->get<bool>() : def;
}

std::string get_string(const Variant& d, std::string_view key, const std::string& def) {
    const Variant* v = find(d, key);
    return (v && v->is_string()) ? v->get<std::string>() : def;
}

const Variant& get_dict(const Variant& d, std::string_view key) {
    const Variant* v = find(d, key);
    return v ? as_dict(*v) : empty_dict();
}

const Variant& get_list(const Variant& d, std::string_view key) {
    const Variant* v = find(d, key);
    return v ? as_list(*v) : empty_list();
}

bool deep_equal(const Variant& a, const Variant& b) {
    // Comes before the type check, because integers, unsigned integers and reals are different
    // types to the library.
    if (a.is_number() && b.is_number()) return a == b;  // nlohmann compares integers and reals by value
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // With equal sizes, finding each key of a in b is enough; b can have no extra ones.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !deep_equal(it.value(), *other)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!deep_equal(a[i], b[i])) return false;
        }
        return true;
    }
    return a == b;
}

namespace {

// The library's tree builder, stopped at the first container that would go deeper than the limit.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Variant> {
public:
    explicit DepthLimitedBuilder(Variant& out) : json_sax_dom_parser(out, /*allow_exceptions=*/false) {}
    // Hides the base method instead of overriding it; sax_parse is a template on the handler's
    // type, so it calls this one. Returning false ends the parse.
    bool start_object(std::size_t n) { return enter() && json_sax_dom_parser::start_object(n); }
    bool start_array(std::size_t n) { return enter() && json_sax_dom_parser::start_array(n); }
    bool end_object() {
        --_depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --_depth;
        return json_sax_dom_parser::end_array();
    }

private:
    // The outermost container is depth 1, so 256 nested ones pass and the 257th is refused.
    bool enter() { return ++_depth <= JSON_MAX_DEPTH; }
    int _depth = 0;
};

}  // namespace

Variant parse_json(std::string_view text) {
    Variant out;
    DepthLimitedBuilder builder(out);
    bool ok = Variant::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                 /*strict=*/true);
    // A refusal for depth reports no parse error and shows only in ok. By then out may be half
    // built, so it is not returned.
    if (!ok || builder.is_errored()) return Variant(Variant::value_t::discarded);
    return out;
}

std::string to_json(const Variant& v, int indent, bool use_tabs) {
    // Invalid UTF-8 in a string is written as U+FFFD instead of throwing, and other non-ASCII text
    // is not escaped. With tabs, indent is the number of tabs per level.
    return v.dump(indent, use_tabs ? '\t' : ' ', false, Variant::error_handler_t::replace);
}

}  // namespace eng
