/*
 * Keeps one secret in the session's secret service through libsecret's asynchronous calls. Each
 * call carries a heap-allocated Pending with the caller's answer and a reference to the store's
 * cancellable. The completion callback collects libsecret's result first, then takes the Pending
 * back and answers only if the store still exists. Destroying the store cancels the shared
 * cancellable, and callbacks that run afterwards free what they received and stay silent.
 */
#include "secret_store.h"

#include "gobject_pointer_gtk.h"

#include <libsecret/secret.h>

namespace quillorn::platform {

namespace {

// Items are found by this schema's name and the profile they belong to.
const SecretSchema session_schema = {
    "com.quillorn.app.SessionToken",
    SECRET_SCHEMA_NONE,
    {
        { "profile", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// One operation under way: its answer, and the store's cancellable, which tells whether
// the store is still there to be answered.
template<typename Answer>
struct Pending {
    Answer answer;
    GCancellable* cancellable;

    // The call in flight owns the returned pointer: its callback must pass it to take() exactly
    // once. The added reference keeps the cancellable readable after the store has dropped its
    // own.
    static gpointer make(Answer answer, GCancellable* cancellable)
    {
        return new Pending { std::move(answer), G_CANCELLABLE(g_object_ref(cancellable)) };
    }
    // Takes the operation back; null when the store has gone meanwhile.
    static std::unique_ptr<Pending, void (*)(Pending*)> take(gpointer data)
    {
        std::unique_ptr<Pending, void (*)(Pending*)> pending { static_cast<Pending*>(data), [](Pending* gone) {
                                                                  g_object_unref(gone->cancellable);
                                                                  delete gone;
                                                              } };
        // Asks the flag rather than the call's error, so that an operation which had already
        // succeeded when the store went away is dropped as well. The reset() runs the deleter
        // above, releasing the reference and the answer.
        if (g_cancellable_is_cancelled(pending->cancellable))
            pending.reset();
        return pending;
    }
};

class DesktopSecretStore final : public SecretStore {
public:
    DesktopSecretStore(std::string label, std::string profile)
        : m_label(std::move(label))
        , m_profile(std::move(profile))
        , m_cancellable(g_cancellable_new())
    {
    }

    ~DesktopSecretStore() override
    {
        // Cancelling must come before the reference is dropped, as the flag is all a late callback
        // learns about the store. The callbacks capture no this, so they may run after it is gone.
        g_cancellable_cancel(m_cancellable);
        g_object_unref(m_cancellable);
    }

    void lookup(Found found) override
    {
        secret_password_lookupv(&session_schema, attributes().get(), m_cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                // Finished even when the store is gone, because the secret and the error it hands
                // out are this callback's to free.
                gchar* secret = secret_password_lookup_finish(result, &error);
                auto pending = Pending<Found>::take(data);
                if (!pending) {
                    secret_password_free(secret);
                    g_clear_error(&error);
                    return;
                }
                if (error)
                    return pending->answer(Error { gtk::take_error(error) });
                std::optional<std::string> value;
                // No secret and no error means nothing is stored, which is answered with an empty
                // optional.
                if (secret)
                    value = std::string(secret);
                // Wipes the buffer before releasing it, which g_free would not do.
                secret_password_free(secret);
                pending->answer(std::move(value));
            },
            Pending<Found>::make(std::move(found), m_cancellable));
    }

    void store(std::string_view secret, Done done) override
    {
        // A string_view need not end in a null character, which libsecret's C string does.
        std::string text(secret);
        // An item with the same attributes is updated instead of added. The label is not among
        // them, so a changed label still replaces the earlier secret.
        secret_password_storev(&session_schema, attributes().get(), SECRET_COLLECTION_DEFAULT, m_label.c_str(), text.c_str(), m_cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                bool stored = secret_password_store_finish(result, &error);
                auto pending = Pending<Done>::take(data);
                if (!pending) {
                    g_clear_error(&error);
                    return;
                }
                if (!stored)
                    return pending->answer(Error { gtk::take_error(error) });
                pending->answer({});
            },
            Pending<Done>::make(std::move(done), m_cancellable));
    }

    void clear(Done done) override
    {
        secret_password_clearv(&session_schema, attributes().get(), m_cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                // False without an error: there was nothing to remove.
                secret_password_clear_finish(result, &error);
                auto pending = Pending<Done>::take(data);
                if (!pending) {
                    g_clear_error(&error);
                    return;
                }
                // The error decides here, not the returned flag, so clearing an absent secret
                // answers success.
                if (error)
                    return pending->answer(Error { gtk::take_error(error) });
                pending->answer({});
            },
            Pending<Done>::make(std::move(done), m_cancellable));
    }

private:
    struct TableDeleter {
        void operator()(GHashTable* table) const { g_hash_table_unref(table); }
    };
    using Attributes = std::unique_ptr<GHashTable, TableDeleter>;

    // A table for one call: libsecret keeps what it needs of it beyond the call.
    Attributes attributes() const
    {
        // The table frees its keys and values with g_free, so even the literal key has to be a
        // g_strdup copy.
        GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
        g_hash_table_insert(table, g_strdup("profile"), g_strdup(m_profile.c_str()));
        return Attributes { table };
    }

    std::string m_label;
    std::string m_profile;
    GCancellable* m_cancellable;
};

} // namespace

std::unique_ptr<SecretStore> make_desktop_secret_store(std::string label, const std::filesystem::path& profile)
{
    // The path identifies the item exactly as spelled: "/a/b" and "/a/./b" would be two different
    // profiles.
    return std::make_unique<DesktopSecretStore>(std::move(label), profile.string());
}

std::vector<std::filesystem::path> desktop_secret_store_files(const std::filesystem::path&)
{
    return {};
}

} // namespace quillorn::platform
