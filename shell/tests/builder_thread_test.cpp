#include "builder_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace quillorn;

TEST(BuilderThread, RunsTheWorkOnAnotherThreadWithAnEightMebibyteStackAndWaitsForIt)
{
    pthread_t caller = pthread_self();
    bool other_thread = false;
    std::size_t stack_size = 0;
    run_on_builder_thread([&] {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attributes;
        ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
        pthread_attr_getstacksize(&attributes, &stack_size);
        pthread_attr_destroy(&attributes);
    });
    // Both were written by the builder thread; reading them here shows it was joined.
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack_size, 8u * 1024 * 1024);
}
