#pragma once
// Reporters receive every new discovery. The observatory reporter asks the web service client to
// upload the discoveries not yet sent; it reaches the client, a higher folder, through its upward
// hook, set at start-up.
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

// Asks for the upload through UpwardHooks::upload_discoveries (NetworkManager.push_discoveries).
class ObservatoryDiscoveryReporter : public LocalDiscoveryReporter {
public:
    void report(const std::string& code, const std::string& region_slug, const eng::Variant& context) override;
};

}  // namespace tv
