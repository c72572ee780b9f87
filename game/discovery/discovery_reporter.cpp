/*
 * Reporting resolves locally through report_resolved, and the observatory variant then has the
 * discovery service offer its unsent discoveries.
 */
#include "game/discovery/discovery_reporter.h"

#include "game/discovery/discovery_manager.h"

namespace tv {

void DiscoveryReporter::report(const std::string&, const std::string&, const eng::Variant&) {}

void LocalDiscoveryReporter::report(const std::string& code, const std::string& region_slug,
                                    const eng::Variant& context) {
    eng::Variant result = {{"local_only", true},
                           {"region", region_slug},
                           {"source", eng::get_string(context, "source", "scan")}};
    report_resolved.emit(code, result);
}

void ObservatoryDiscoveryReporter::report(const std::string& code, const std::string& region_slug,
                                          const eng::Variant& context) {
    // The local result is emitted first, so report_resolved listeners run before the offer. The
    // offer carries all unsent discoveries, not just this code, so earlier ones get another
    // chance.
    LocalDiscoveryReporter::report(code, region_slug, context);
    if (auto* dm = DiscoveryManager::get()) dm->offer_unsent();
}

}  // namespace tv
