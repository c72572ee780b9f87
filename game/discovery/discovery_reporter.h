#pragma once
// Reporters receive every new discovery. The observatory reporter has the discovery service offer
// the discoveries not yet sent to the web service client, which listens for them.
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

namespace tv {

class DiscoveryReporter : public eng::Object {
public:
    ~DiscoveryReporter() override = default;
    virtual void report(const std::string& code, const std::string& region_slug, const eng::Variant& context);

    eng::Signal<std::string, eng::Variant> report_resolved;
};

class LocalDiscoveryReporter : public DiscoveryReporter {
public:
    void report(const std::string& code, const std::string& region_slug, const eng::Variant& context) override;
};

// Has the discovery service offer its unsent discoveries (DiscoveryManager.unsent_offered).
class ObservatoryDiscoveryReporter : public LocalDiscoveryReporter {
public:
    void report(const std::string& code, const std::string& region_slug, const eng::Variant& context) override;
};

}  // namespace tv
