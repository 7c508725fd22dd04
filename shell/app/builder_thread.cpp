/*
 * Runs a function on a thread with a chosen stack size and blocks until it is done. It uses
 * pthreads directly, since std::thread has no setting for the stack size.
 */
#include "builder_thread.h"

#include "startup_failure.h"

#include <cstring>
#include <pthread.h>

namespace quillorn {

namespace {

constexpr std::size_t builder_stack_size = 8 * 1024 * 1024;

void* run_work(void* data)
{
    pthread_setname_np(pthread_self(), "builder");
    (*static_cast<std::function<void()>*>(data))();
    return nullptr;
}

} // namespace

void run_on_builder_thread(std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int result = pthread_attr_setstacksize(&attributes, builder_stack_size);
    pthread_t thread {};
    if (result == 0)
        result = pthread_create(&thread, &attributes, run_work, &work);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        fail_startup(StartupStage::BuilderThread, std::strerror(result));
    // The new thread works through a pointer to the parameter work, so this function must not
    // return before that thread has ended.
    pthread_join(thread, nullptr);
}

} // namespace quillorn
