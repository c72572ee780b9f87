#pragma once
// AnalysisReport: the laboratory terminal's report on one codex entry, as rich text with colour
// and size tags: the head, the known properties and the relations to other discoveries (same
// category, the resource it yields and the recipes that use it). Every text that comes from a
// record or the web service is escaped, so a "[" in a name can never open a tag.
#include <string>

namespace tv {

class AnalysisReport {
public:
    static std::string report(const std::string& code);
};

}  // namespace tv
