#pragma once
// Constants of the web service client. The service address is only a default: players change it
// in the menu and it is kept in "settings.cfg".
#include <cstdint>
#include <string>

namespace tv {

class ApiConfig {
public:
    static inline const std::string BASE_URL = "http://127.0.0.1:8000/api/v1";
    static inline const std::string SIGNUP_URL = "http://127.0.0.1:8000/inscription";
    static inline const std::string DEVICE_NAME = "tessaroven-vimel";
    static constexpr double REQUEST_TIMEOUT = 8.0;
    static constexpr double RECONNECT_MIN = 5.0;
    static constexpr double RECONNECT_MAX = 60.0;
    static inline const std::string DEFAULT_REGION = "vuded-zuruzid-demo";
    // The largest reply body a call accepts: lists (codex pages, content, discoveries) are
    // allowed more than the other calls; anything beyond fails the call.
    static constexpr int64_t REPLY_LIMIT = 1 << 20;
    static constexpr int64_t LIST_REPLY_LIMIT = 8 << 20;
};

}  // namespace tv
