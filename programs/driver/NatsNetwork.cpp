#include "NatsNetwork.h"

#include "host/online/NatsTransport.h"
#include "host/online/Nkeys.h"

namespace {

class NatsNetwork : public OnlineSession::Network {
public:
    NatsNetwork(std::string url, std::string caFile) : url_(std::move(url)), caFile_(std::move(caFile)) {}

    std::unique_ptr<online::Transport> transport(const std::string& name,
                                                 const std::string& credentialsFile) override {
        online::NatsTransport::Options t;
        t.url = url_;
        t.caFile = caFile_;
        t.name = name;
        t.credentialsFile = credentialsFile;
        return std::make_unique<online::NatsTransport>(t);
    }
    online::KeyMaker& keys() override { return keys_; }
    std::string where() const override { return online::NatsTransport::displayUrl(url_); }

private:
    std::string url_, caFile_;
    online::SodiumKeyMaker keys_;
};

}  // namespace

std::shared_ptr<OnlineSession::Network> natsNetwork(const std::string& url, const std::string& caFile) {
    return std::make_shared<NatsNetwork>(url, caFile);
}
