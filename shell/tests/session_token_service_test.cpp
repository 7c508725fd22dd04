/*
 * Drives the session token service against a secret store whose answers are queued, so a test
 * decides when each lookup, store or clear completes and whether it succeeds. The fake store and
 * the test body share one state object: the fake logs calls and queues answers in it, and the test
 * drains that queue and reads the outcome back. The fixture joins the service, the fake and a
 * token file in a temporary folder, and records warnings and changes of the stored hint. A test
 * makes a service, starts it, then drains the queue to let answers arrive; calls made before the
 * start wait for it.
 */
#include "session_token_service.h"
#include "temporary_folder.h"
#include "token_file.h"

#include <gtest/gtest.h>

#include <deque>
#include <sys/stat.h>

using namespace quillorn;

namespace {

// A secret service that answers only when the test says so, so that the order of calls
// and answers is the test's to choose.
struct SecretServiceState {
    // Empty means that the secret service holds no item. Tests also write it directly, to imitate
    // a change made by another program or an earlier run.
    std::optional<std::string> secret;
    // Read when an answer is delivered, not when the call is made, so flipping it also decides the
    // outcome of calls already waiting in the queue.
    bool answers { true };
    // Logged at the moment of asking, so a call shows up here even while its answer is still
    // waiting.
    std::vector<std::string> calls;
    std::deque<std::function<void()>> unanswered;

    // Answers everything asked so far, and whatever those answers lead to.
    void answer_all()
    {
        // The condition is checked afresh after each callback, because an answer can make the
        // service ask its next question, which lands in the same queue.
        while (!unanswered.empty()) {
            // The callback leaves the queue before it runs, so whatever it adds or drains in turn
            // can't meet its own entry again.
            auto next = std::move(unanswered.front());
            unanswered.pop_front();
            next();
        }
    }
};

// Every operation logs itself and queues a closure that gives the answer later. The closures hold
// the shared state rather than this object, so delivering an answer doesn't depend on the store
// still being alive.
class FakeSecretStore final : public platform::SecretStore {
public:
    explicit FakeSecretStore(std::shared_ptr<SecretServiceState> state)
        : m_state(std::move(state))
    {
    }
    void lookup(Found found) override
    {
        m_state->calls.push_back("lookup");
        // A silent service gives an Error, which differs from an empty optional: the latter means
        // that the service answered and has no item.
        m_state->unanswered.push_back([state = m_state, found] {
            if (!state->answers)
                return found(Error { "The name org.freedesktop.secrets was not provided" });
            found(state->secret);
        });
    }
    void store(std::string_view secret, Done done) override
    {
        m_state->calls.push_back("store " + std::string(secret));
        // The secret is copied into the closure, since the view may point at text that is gone by
        // the time the answer is delivered.
        m_state->unanswered.push_back([state = m_state, secret = std::string(secret), done] {
            if (!state->answers)
                return done(Error { "The name org.freedesktop.secrets was not provided" });
            // The stored secret changes with the answer, not with the request, and a failed answer
            // leaves it as it was.
            state->secret = secret;
            done({});
        });
    }
    void clear(Done done) override
    {
        m_state->calls.push_back("clear");
        m_state->unanswered.push_back([state = m_state, done] {
            if (!state->answers)
                return done(Error { "The name org.freedesktop.secrets was not provided" });
            state->secret.reset();
            done({});
        });
    }

private:
    std::shared_ptr<SecretServiceState> m_state;
};

class SessionTokenServiceTest : public TemporaryFolder {
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        m_file = m_path / "session-token";
    }

    std::unique_ptr<SessionTokenService> make_service()
    {
        auto service = std::make_unique<SessionTokenService>(std::make_unique<FakeSecretStore>(m_secrets), m_file,
            [this](std::string_view warning) { m_warnings.emplace_back(warning); });
        // The raw pointer is captured because the unique_ptr is moved out to the caller; the
        // service itself stays at the same address. Each notification records the hint as it
        // stands at that moment.
        service->on_stored_changed([this, raw = service.get()] { m_hints.push_back(raw->token_stored()); });
        return service;
    }

    // The answer of get() once the secret service has answered everything.
    std::optional<std::string> token_now(SessionTokenService& service)
    {
        // Three layers with separate meanings: the outer optional tells whether the callback ran,
        // the Result whether the read worked, and the inner optional whether there is a token.
        std::optional<Result<std::optional<std::string>>> answer;
        service.get([&answer](Result<std::optional<std::string>> token) { answer = std::move(token); });
        m_secrets->answer_all();
        EXPECT_TRUE(answer.has_value()) << "get() was never answered";
        if (!answer || !*answer) {
            ADD_FAILURE() << (answer ? answer->error() : "no answer");
            return std::nullopt;
        }
        return **answer;
    }

    Result<void> settled(std::function<void(SessionTokenService::DoneAnswer)> call)
    {
        std::optional<Result<void>> answer;
        // The answer is written into a local by reference, so it has to arrive before this
        // function returns; draining the queue next is what delivers it. A callback that never ran
        // becomes an Error, which fails the caller's assertion.
        call([&answer](Result<void> done) { answer = std::move(done); });
        m_secrets->answer_all();
        if (!answer)
            return Error { "never answered" };
        return std::move(*answer);
    }

    unsigned file_mode() const
    {
        struct stat info {};
        EXPECT_EQ(::stat(m_file.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky, so a comparison with 0600 also catches an unexpected special bit.
        return info.st_mode & 07777;
    }

    std::shared_ptr<SecretServiceState> m_secrets { std::make_shared<SecretServiceState>() };
    std::filesystem::path m_file;
    std::vector<std::string> m_warnings;
    // One entry per notification; an empty optional would mean that it isn't known whether a token
    // is stored.
    std::vector<std::optional<bool>> m_hints;
};

} // namespace

TEST_F(SessionTokenServiceTest, WithASecretServiceTheTokenIsKeptThereAndNeverOnDisk)
{
    auto service = make_service();
    service->start();
    EXPECT_EQ(service->token_stored(), std::nullopt) << "nothing is known before the service answers";
    m_secrets->answer_all();
    EXPECT_EQ(service->token_stored(), false);

    ASSERT_TRUE(settled([&](auto done) { service->set("jwt-1", done); }));
    ASSERT_TRUE(settled([&](auto done) { service->set("jwt-2", done); }));
    EXPECT_EQ(m_secrets->secret, "jwt-2");
    EXPECT_EQ(token_now(*service), "jwt-2");
    EXPECT_FALSE(std::filesystem::exists(m_file));

    ASSERT_TRUE(settled([&](auto done) { service->clear(done); }));
    ASSERT_TRUE(settled([&](auto done) { service->clear(done); })) << "clearing an absent token is no error";
    EXPECT_EQ(m_secrets->secret, std::nullopt);
    EXPECT_EQ(token_now(*service), std::nullopt);
    EXPECT_TRUE(m_warnings.empty());
    // Five answered changes give three hints: false from the lookup at start, true from jwt-1,
    // false from the first clear. Storing jwt-2 over jwt-1 and clearing twice don't alter whether
    // a token is stored, so they announce nothing.
    EXPECT_EQ(m_hints, (std::vector<std::optional<bool>> { false, true, false }));
}

TEST_F(SessionTokenServiceTest, EveryReadAsksTheSecretServiceAfresh)
{
    auto service = make_service();
    service->start();
    ASSERT_TRUE(settled([&](auto done) { service->set("jwt-1", done); }));
    // Changed behind the service's back: the next read sees it.
    m_secrets->secret = "from-elsewhere";
    EXPECT_EQ(token_now(*service), "from-elsewhere");
    m_secrets->secret.reset();
    EXPECT_EQ(token_now(*service), std::nullopt);
    // No set or clear took place here: the read that found nothing is what turned the hint to
    // false.
    EXPECT_EQ(service->token_stored(), false);
}

TEST_F(SessionTokenServiceTest, WithoutASecretServiceAPrivateFileAndOneWarning)
{
    m_secrets->answers = false;
    // With no mask in force, the 0600 checked below has to come from the code that writes the
    // file. The mask belongs to the whole process, so it is put back once the file exists.
    mode_t old_mask = ::umask(0);
    auto service = make_service();
    service->start();
    m_secrets->answer_all();
    EXPECT_EQ(service->token_stored(), false);

    ASSERT_TRUE(settled([&](auto done) { service->set("jwt-1", done); }));
    ::umask(old_mask);
    EXPECT_EQ(file_mode(), 0600u);
    EXPECT_EQ(read_token_file(m_file).value(), "jwt-1");
    EXPECT_EQ(token_now(*service), "jwt-1");
    ASSERT_TRUE(settled([&](auto done) { service->clear(done); }));
    EXPECT_FALSE(std::filesystem::exists(m_file));
    EXPECT_EQ(token_now(*service), std::nullopt);

    ASSERT_EQ(m_warnings.size(), 1u) << "one warning per run";
    EXPECT_NE(m_warnings[0].find("no secret service answered"), std::string::npos) << m_warnings[0];
    EXPECT_NE(m_warnings[0].find(m_file.string()), std::string::npos) << m_warnings[0];
    EXPECT_EQ(m_warnings[0].find("jwt-1"), std::string::npos);
    // Once the secret service failed to answer, the run does not ask it again.
    EXPECT_EQ(m_secrets->calls, std::vector<std::string> { "lookup" });
}

TEST_F(SessionTokenServiceTest, ASecretServiceThatStopsAnsweringFallsBackToTheFile)
{
    auto service = make_service();
    service->start();
    m_secrets->answer_all();
    // The lookup at start succeeded, so the service begins on the secret service and meets the
    // failure in the middle of a set. That set must still succeed, with the token in the file.
    m_secrets->answers = false;
    ASSERT_TRUE(settled([&](auto done) { service->set("jwt-1", done); }));
    EXPECT_EQ(read_token_file(m_file).value(), "jwt-1");
    EXPECT_EQ(token_now(*service), "jwt-1");
    EXPECT_EQ(m_warnings.size(), 1u);
}

TEST_F(SessionTokenServiceTest, CallsBeforeTheFirstAnswerWaitAndAllRunInTheirOrder)
{
    auto service = make_service();
    std::vector<std::string> answered;
    service->set("early", [&](Result<void> done) { answered.push_back(done ? "set" : done.error()); });
    service->get([&](Result<std::optional<std::string>> token) { answered.push_back(token ? token->value_or("none") : token.error()); });
    service->clear([&](Result<void> done) { answered.push_back(done ? "clear" : done.error()); });
    service->get([&](Result<std::optional<std::string>> token) { answered.push_back(token ? token->value_or("none") : token.error()); });
    EXPECT_TRUE(m_secrets->calls.empty()) << "nothing is asked before start()";

    service->start();
    // One call at a time: the next is asked only once the one before has its answer.
    EXPECT_EQ(m_secrets->calls, std::vector<std::string> { "lookup" });
    m_secrets->answer_all();
    // The first lookup belongs to start(); the other four entries are the waiting set, get, clear
    // and get, one each.
    EXPECT_EQ(m_secrets->calls, (std::vector<std::string> { "lookup", "store early", "lookup", "clear", "lookup" }));
    // The two reads differ because each sees the state left by the calls before it: "early" after
    // the set, nothing after the clear.
    EXPECT_EQ(answered, (std::vector<std::string> { "set", "early", "clear", "none" }));
}

TEST_F(SessionTokenServiceTest, ATokenInTheFileMovesIntoTheSecretService)
{
    // Left by a run that had no secret service; the service's own item is older.
    ASSERT_TRUE(write_token_file(m_file, "from-the-file"));
    m_secrets->secret = "older";
    auto service = make_service();
    service->start();
    m_secrets->answer_all();
    EXPECT_EQ(m_secrets->secret, "from-the-file");
    EXPECT_FALSE(std::filesystem::exists(m_file));
    EXPECT_EQ(service->token_stored(), true);
    EXPECT_EQ(token_now(*service), "from-the-file");
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(SessionTokenServiceTest, AnEmptyTokenSignsOutAndAnInvalidOneIsRefusedLeavingTheStoredOne)
{
    for (bool secret_service : { true, false }) {
        SCOPED_TRACE(secret_service ? "secret service" : "file");
        // A fresh state gives each round an empty secret service, and make_service() hands the new
        // one to its fake.
        m_secrets = std::make_shared<SecretServiceState>();
        m_secrets->answers = secret_service;
        auto service = make_service();
        service->start();
        ASSERT_TRUE(settled([&](auto done) { service->set("kept", done); }));
        // The line break makes the token invalid. The refusal arrives through the callback as an
        // error, and the read after it shows that the old token survived.
        EXPECT_FALSE(settled([&](auto done) { service->set("two\nlines", done); }));
        EXPECT_EQ(token_now(*service), "kept");
        ASSERT_TRUE(settled([&](auto done) { service->set("", done); }));
        EXPECT_EQ(token_now(*service), std::nullopt);
    }
}

TEST_F(SessionTokenServiceTest, TheCommandsAnswerThroughTheRegistryOnceTheServiceHasAnswered)
{
    CommandRegistry registry;
    auto service = make_service();
    service->register_commands(registry);
    service->start();

    std::vector<std::string> answers;
    auto call = [&](std::string_view command, Json args) {
        // Answers are kept as JSON text, so a token appears in quotes while "null" stands both for
        // a call without a result and for an absent token.
        registry.dispatch({ command, "main", args }, [&answers](Result<Json> answer) { answers.push_back(answer ? answer->dump() : "error: " + answer.error()); });
    };
    call("session_token.set", { { "token", 7 } });
    EXPECT_EQ(answers, std::vector<std::string> { "error: the argument \"token\" must be a string" }) << "a malformed call is refused at once";
    answers.clear();
    call("session_token.set", { { "token", "jwt" } });
    call("session_token.get", Json::object());
    call("session_token.clear", Json::object());
    call("session_token.get", Json::object());
    EXPECT_TRUE(answers.empty()) << "answered before the secret service did";
    m_secrets->answer_all();
    EXPECT_EQ(answers, (std::vector<std::string> { "null", "\"jwt\"", "null", "null" }));
    EXPECT_FALSE(registry.dispatch({ "session_token.get", "main", Json::object() })) << "no synchronous answer";
}
