#pragma once

// What the WebView2 backend needs around the SDK's COM interfaces: interface ids GCC can
// see, owning pointers, and event handlers made from lambdas (the SDK's own helpers need
// the Windows Runtime Library, which MinGW does not have).

#include <windows.h>

#include <WebView2.h>
#include <webview2_uuids.h> // generated from WebView2.h by shell/tools/webview2_interfaces.py
#include <wrl/client.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace quillorn::platform::win32 {

using Microsoft::WRL::ComPtr;

template<typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

// A handler of one WebView2 event or completion, calling `action` with Invoke's arguments.
template<typename Interface, typename... Arguments>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Arguments...)> final : public Interface {
public:
    explicit Handler(std::function<HRESULT(Arguments...)> action)
        : m_action(std::move(action))
    {
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return m_action(arguments...); }

private:
    std::function<HRESULT(Arguments...)> m_action;
    std::atomic<ULONG> m_references { 1 };
};

template<typename Interface, typename Action>
ComPtr<Interface> make_handler(Action action)
{
    ComPtr<Interface> handler;
    handler.Attach(new Handler<Interface>(std::move(action)));
    return handler;
}

// A text the web view handed over (CoTaskMemAlloc'd), as UTF-8; empty for none.
std::string take_text(LPWSTR text);

// The interface `Wanted` of `object`, or empty when the runtime is too old to have it.
template<typename Wanted, typename Have>
ComPtr<Wanted> interface_of(const ComPtr<Have>& object)
{
    ComPtr<Wanted> wanted;
    if (object)
        object.As(&wanted);
    return wanted;
}

} // namespace quillorn::platform::win32
