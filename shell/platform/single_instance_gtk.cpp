/*
 * Claims a data folder in two stages: a GApplication name on the session bus, if there is one,
 * then a flock on a file in the folder. If another process owns the name, it is asked to activate
 * and the claim ends there; otherwise the lock decides. Backend holds the claim for as long as the
 * SingleInstance lives, and sits on the heap because the activate handler keeps its address.
 */
#include "single_instance.h"

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quillorn::platform {

struct SingleInstance::Backend {
    int lock_descriptor { -1 };
    GApplication* application { nullptr };
    // Empty until on_activation() is called; an activation arriving before that is ignored.
    std::function<void()> activated;

    ~Backend()
    {
        if (application)
            g_object_unref(application);
        if (lock_descriptor >= 0)
            ::close(lock_descriptor); // releases the lock
    }
};

namespace {

std::string quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

// Without a bus address in the environment GLib may try to start a bus of its own; only
// a bus that is already there counts.
GDBusConnection* existing_session_bus()
{
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    bool runtime_bus = false;
    // An empty variable counts as unset. The fallback is the socket in the runtime folder: with
    // XDG_RUNTIME_DIR=/run/user/1000, /run/user/1000/bus must exist.
    if (!address || !*address) {
        const char* runtime = g_getenv("XDG_RUNTIME_DIR");
        runtime_bus = runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus");
        if (!runtime_bus)
            return nullptr;
    }
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

// "com.quillorn.app.Profile" and a digest of the folder: bus names allow no paths.
std::string bus_name_for(const std::filesystem::path& data_folder, const std::string& application_id)
{
    std::error_code error;
    // Resolves links and dots, even where the last parts do not exist yet, so that different
    // spellings of one folder give one name.
    auto canonical = std::filesystem::weakly_canonical(data_folder, error);
    std::string folder = (error ? data_folder : canonical).string();
    char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, folder.c_str(), static_cast<gssize>(folder.size()));
    // Takes 16 of the digest's 64 hex digits, as in "com.quillorn.app.Profile0123456789abcdef".
    // The word in front matters: no part of a bus name may begin with a digit.
    std::string name = application_id + ".Profile" + std::string(digest, 16);
    g_free(digest);
    return name;
}

} // namespace

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& data_folder, const std::string& application_id)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    instance->m_backend = std::make_unique<Backend>();
    Backend& backend = *instance->m_backend;

    if (GDBusConnection* bus = existing_session_bus()) {
        backend.application = g_application_new(bus_name_for(data_folder, application_id).c_str(), G_APPLICATION_DEFAULT_FLAGS);
        GError* error = nullptr;
        if (g_application_register(backend.application, nullptr, &error)) {
            // Registration succeeds for a second process too; being remote is what shows that
            // another one owns the name.
            if (g_application_get_is_remote(backend.application)) {
                g_application_activate(backend.application);
                // Activation is only queued on the shared bus connection, and would be lost if
                // this process exited before it was sent.
                g_dbus_connection_flush_sync(bus, nullptr, nullptr);
                g_object_unref(bus);
                instance->m_role = Role::AlreadyRunning;
                instance->m_message = "Quillorn is already running; its window has been brought to the front.";
                return instance;
            }
            g_signal_connect(backend.application, "activate", G_CALLBACK(+[](GApplication*, Backend* self) {
                if (self->activated)
                    self->activated();
            }), &backend);
        } else {
            // A bus that refuses the name still leaves the lock below to keep one instance.
            g_error_free(error);
            g_clear_object(&backend.application);
        }
        g_object_unref(bus);
    }

    auto lock_path = data_folder / "instance.lock";
    // The file stays behind after a run, so its existence means nothing; only the lock counts, and
    // the kernel drops it even after a crash. O_CLOEXEC keeps programs started from here from
    // inheriting the descriptor and holding the lock on.
    backend.lock_descriptor = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (backend.lock_descriptor < 0)
        return Error { "the lock file " + quoted(lock_path) + " cannot be opened: " + std::strerror(errno) };
    // LOCK_NB returns at once instead of waiting for the holder. EWOULDBLOCK alone means another
    // holder; other errors fail the claim.
    if (::flock(backend.lock_descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return Error { "the lock file " + quoted(lock_path) + " cannot be locked: " + std::strerror(errno) };
        instance->m_role = Role::AlreadyRunning;
        instance->m_message = "Quillorn is already running with the data folder " + quoted(data_folder)
            + " (another process holds " + quoted(lock_path) + "). Only one window can use that folder at a time: switch to the one that is open.";
    }
    return instance;
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::on_activation(std::function<void()> activated)
{
    m_backend->activated = std::move(activated);
}

} // namespace quillorn::platform
