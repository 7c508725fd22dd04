/*
 * Keeps one session token in the secret store or in a file, and runs get, set and clear one at a
 * time through a queue. start() puts a lookup at its head, and the answer settles which keeper is
 * used; a later failure of the store moves to the file for the rest of the run. While the service
 * lives, each step must call finished exactly once, because that call starts the next one.
 * Callbacks hold a weak reference to m_alive, so that late answers touch nothing once the service
 * is gone.
 */
#include "session_token_service.h"

#include "token_file.h"

namespace quillorn {

namespace {

// Makes an empty stored text read as no token, which matches set(), where an empty token means
// clear().
std::optional<std::string> without_empty(std::optional<std::string> token)
{
    if (token && token->empty())
        return std::nullopt;
    return token;
}

// Having no token is an ordinary answer to the page, null, and not an error.
Json token_json(const std::optional<std::string>& token)
{
    return token ? Json(*token) : Json(nullptr);
}

} // namespace

SessionTokenService::SessionTokenService(std::unique_ptr<platform::SecretStore> secrets, std::filesystem::path fallback_file, Warning warn)
    : m_secrets(std::move(secrets))
    , m_file(std::move(fallback_file))
    , m_warn(std::move(warn))
{
}

// Members are destroyed in reverse order of declaration, which would end m_secrets last, after the
// queue and m_alive. The reset ends it while they still exist.
SessionTokenService::~SessionTokenService()
{
    // The store first: it drops the answers of its operations still under way.
    m_secrets.reset();
}

void SessionTokenService::register_commands(CommandRegistry& registry)
{
    registry.add_async("session_token.get", [this](const CommandCall&, CommandReply reply) {
        get([reply](Result<std::optional<std::string>> token) {
            if (!token)
                return reply(Error { token.error() });
            reply(token_json(*token));
        });
    });
    registry.add_async("session_token.set", [this](const CommandCall& call, CommandReply reply) {
        auto token = string_argument(call.args, "token");
        // A bad argument is answered at once, ahead of calls still waiting in the queue.
        if (!token)
            return reply(Error { token.error() });
        set(std::move(*token), [reply](Result<void> done) {
            if (!done)
                return reply(Error { done.error() });
            reply(Json(nullptr));
        });
    });
    registry.add_async("session_token.clear", [this](const CommandCall&, CommandReply reply) {
        clear([reply](Result<void> done) {
            if (!done)
                return reply(Error { done.error() });
            reply(Json(nullptr));
        });
    });
}

void SessionTokenService::on_stored_changed(std::function<void()> changed)
{
    // There is one listener: a new one replaces the old, and it is not told the present state when
    // it is set.
    m_stored_changed = std::move(changed);
}

void SessionTokenService::start()
{
    if (m_started)
        return;
    // Must be set before run_next(), which starts nothing while it is false. It also makes a
    // second start() do nothing.
    m_started = true;
    // Ahead of every call that came before it.
    m_waiting.push_front([this](std::function<void()> finished) {
        m_secrets->lookup([this, alive = std::weak_ptr(m_alive), finished](Result<std::optional<std::string>> found) {
            if (!alive.expired())
                found_at_start(std::move(found), finished);
        });
    });
    if (!m_running)
        run_next();
}

void SessionTokenService::found_at_start(Result<std::optional<std::string>> found, std::function<void()> finished)
{
    if (!found) {
        fall_back_to_file(found.error());
        auto in_file = read_token_file(m_file);
        // Comes before finished(), so token_stored() has a value before the first waiting call
        // runs.
        seen(in_file && without_empty(*in_file).has_value());
        return finished();
    }
    m_keeper = Keeper::SecretService;
    // A file can only have been written by a run that had no secret service, so it is
    // newer than anything the service holds.
    auto in_file = read_token_file(m_file);
    // The outer test is whether the read worked, the inner one whether the file held a token. If
    // either fails there is nothing to move, and the service's own answer counts.
    if (!in_file || !*in_file) {
        seen(without_empty(*found).has_value());
        return finished();
    }
    std::string token = **in_file;
    m_secrets->store(token, [this, alive = std::weak_ptr(m_alive), finished](Result<void> stored) {
        if (alive.expired())
            return;
        // The file is removed only once the service has the token. If storing fails, the file
        // stays and becomes the keeper, so seen(true) holds on both paths.
        if (stored) {
            if (auto removed = remove_token_file(m_file); !removed)
                m_warn(removed.error());
        } else {
            fall_back_to_file(stored.error());
        }
        seen(true);
        finished();
    });
}

void SessionTokenService::get(TokenAnswer answer)
{
    enqueue([this, answer = std::move(answer)](std::function<void()> finished) {
        auto from_file = [this, answer, finished] {
            auto token = read_token_file(m_file);
            // After a failed read m_stored keeps its last value, since the failure does not tell
            // whether a token exists.
            if (token)
                seen(without_empty(*token).has_value());
            if (token)
                answer(without_empty(*token));
            else
                answer(Error { token.error() });
            finished();
        };
        if (m_keeper == Keeper::File)
            return from_file();
        m_secrets->lookup([this, alive = std::weak_ptr(m_alive), answer, finished, from_file](Result<std::optional<std::string>> found) {
            if (alive.expired())
                return;
            // A failed lookup does not fail the call: this same step goes on with the file, and
            // later steps go there directly.
            if (!found) {
                fall_back_to_file(found.error());
                return from_file();
            }
            auto token = without_empty(*found);
            // State first, then the answer, then finished(). A call made from inside the answer
            // finds m_running still true, so it waits in the queue instead of starting in the
            // middle of this step.
            seen(token.has_value());
            answer(std::move(token));
            finished();
        });
    });
}

void SessionTokenService::set(std::string token, DoneAnswer answer)
{
    // An empty text counts as no token: storing one signs the student out.
    if (token.empty())
        return clear(std::move(answer));
    enqueue([this, token = std::move(token), answer = std::move(answer)](std::function<void()> finished) {
        auto to_file = [this, token, answer, finished] {
            auto written = write_token_file(m_file, token);
            if (written)
                seen(true);
            answer(std::move(written));
            finished();
        };
        if (m_keeper == Keeper::File)
            return to_file();
        // Refused here rather than stored by one keeper and refused by the other.
        if (auto checked = format_token_file(token); !checked) {
            answer(Error { checked.error() });
            return finished();
        }
        m_secrets->store(token, [this, alive = std::weak_ptr(m_alive), answer, finished, to_file](Result<void> stored) {
            if (alive.expired())
                return;
            if (!stored) {
                fall_back_to_file(stored.error());
                return to_file();
            }
            seen(true);
            answer({});
            finished();
        });
    });
}

void SessionTokenService::clear(DoneAnswer answer)
{
    enqueue([this, answer = std::move(answer)](std::function<void()> finished) {
        auto from_file = [this, answer, finished] {
            auto removed = remove_token_file(m_file);
            if (removed)
                seen(false);
            answer(std::move(removed));
            finished();
        };
        if (m_keeper == Keeper::File)
            return from_file();
        m_secrets->clear([this, alive = std::weak_ptr(m_alive), answer, finished, from_file](Result<void> cleared) {
            if (alive.expired())
                return;
            if (!cleared)
                fall_back_to_file(cleared.error());
            // Also when the service answered: no older file may bring the token back.
            from_file();
        });
    });
}

void SessionTokenService::enqueue(Step step)
{
    // If nothing is running, the step starts inside this call, so with the file as keeper the
    // caller may get its answer before enqueue() returns.
    m_waiting.push_back(std::move(step));
    if (!m_running)
        run_next();
}

void SessionTokenService::run_next()
{
    // Nothing runs before start() has asked where the token lives.
    if (m_waiting.empty() || !m_started)
        return;
    m_running = true;
    // Taken off the queue before it runs: a step on the file finishes at once and re-enters
    // run_next(), which would otherwise find the same step at the front again.
    Step step = std::move(m_waiting.front());
    m_waiting.pop_front();
    step([this, alive = std::weak_ptr(m_alive)] {
        if (alive.expired())
            return;
        m_running = false;
        run_next();
    });
}

void SessionTokenService::fall_back_to_file(std::string_view reason)
{
    // Set on every failure, ahead of the test that limits the warning to the first one.
    m_keeper = Keeper::File;
    if (m_warned)
        return;
    m_warned = true;
    m_warn("no secret service answered (" + std::string(reason) + "); the session token is kept in \"" + m_file.string() + "\", readable only by you");
}

void SessionTokenService::seen(bool stored)
{
    // An empty m_stored equals neither true nor false, so the first result reaches the listener
    // even when it is false. Later ones do so only on a change: false, false, true tells it twice.
    if (m_stored == stored)
        return;
    m_stored = stored;
    if (m_stored_changed)
        m_stored_changed();
}

} // namespace quillorn
