#pragma once

// The signed-in student's session token, protected at rest: an item of the desktop's
// secret service, or, where no secret service answers, a file in the data folder that
// only the user can read (one warning per run says so). The page reaches it through the
// commands "session_token.get", "session_token.set" and "session_token.clear".
//
// Nothing is kept in memory: every read asks the keeper afresh. Calls run one after the
// other in the order they came, and none waits on the event loop.

#include "command_registry.h"
#include "secret_store.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

class SessionTokenService {
public:
    using Warning = std::function<void(std::string_view)>;

    SessionTokenService(std::unique_ptr<platform::SecretStore>, std::filesystem::path fallback_file, Warning);
    ~SessionTokenService();

    SessionTokenService(const SessionTokenService&) = delete;
    SessionTokenService& operator=(const SessionTokenService&) = delete;

    void register_commands(CommandRegistry&);

    // Finds out whether the secret service answers and whether a token is stored. Calls
    // that come before the answer wait for it. A token in the file (left by a run without
    // the secret service) moves into the secret service.
    void start();

    // Whether a token is stored, as last seen; none until start() has its answer. Told to
    // the page before its own scripts run, so its first decision needs no call.
    [[nodiscard]] std::optional<bool> token_stored() const { return m_stored; }
    void on_stored_changed(std::function<void()>);

    using TokenAnswer = std::function<void(Result<std::optional<std::string>>)>;
    using DoneAnswer = std::function<void(Result<void>)>;
    void get(TokenAnswer);
    void set(std::string token, DoneAnswer);
    void clear(DoneAnswer);

private:
    enum class Keeper { NotYetKnown, SecretService, File };
    using Step = std::function<void(std::function<void()> finished)>;

    void enqueue(Step);
    void run_next();
    void fall_back_to_file(std::string_view reason);
    void found_at_start(Result<std::optional<std::string>>, std::function<void()> finished);
    void seen(bool stored);

    std::unique_ptr<platform::SecretStore> m_secrets;
    std::filesystem::path m_file;
    Warning m_warn;
    Keeper m_keeper { Keeper::NotYetKnown };
    std::optional<bool> m_stored;
    std::function<void()> m_stored_changed;
    std::deque<Step> m_waiting;
    bool m_started { false };
    bool m_running { false };
    bool m_warned { false };
    // Answers that arrive after the service is gone find this false.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace quillorn
