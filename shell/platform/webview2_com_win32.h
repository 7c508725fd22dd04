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

// The reference count and QueryInterface of a COM object of the shell's own. `Self`
// derives from this; `Base` is what it implements (one interface, a chain of them, or a
// class deriving from several), and `Interfaces` the ids it answers for, each of them a
// base of `Base`. Made with make(), which hands over the one first reference.
template<typename Self, typename Base, typename First, typename... More>
class ComObject : public Base {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        auto* self = static_cast<Self*>(this);
        if (id == __uuidof(IUnknown))
            *object = static_cast<IUnknown*>(static_cast<First*>(self));
        else if (id == __uuidof(First))
            *object = static_cast<First*>(self);
        else
            (void)((id == __uuidof(More) && (*object = static_cast<More*>(self))) || ...);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete static_cast<Self*>(this);
        return left;
    }

    template<typename... Arguments>
    static ComPtr<Self> make(Arguments&&... arguments)
    {
        ComPtr<Self> made;
        made.Attach(new Self(std::forward<Arguments>(arguments)...));
        return made;
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    std::atomic<ULONG> m_references { 1 };
};

template<typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

// A handler of one WebView2 event or completion, calling `action` with Invoke's arguments.
template<typename Interface, typename... Arguments>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Arguments...)> final
    : public ComObject<Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Arguments...)>, Interface, Interface> {
public:
    explicit Handler(std::function<HRESULT(Arguments...)> action)
        : m_action(std::move(action))
    {
    }

    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return m_action(arguments...); }

private:
    std::function<HRESULT(Arguments...)> m_action;
};

template<typename Interface, typename Action>
ComPtr<Interface> make_handler(Action action)
{
    return Handler<Interface>::make(std::move(action));
}

// A text the web view handed over (CoTaskMemAlloc'd), as UTF-8; empty for none.
std::string take_text(LPWSTR text);

// A text property of a WebView2 object (an address, a source, a message, a name), read
// with `read` and handed back as UTF-8; empty when the object has none to give.
template<typename Object, typename Interface>
std::string text_of(Object* object, HRESULT (STDMETHODCALLTYPE Interface::*read)(LPWSTR*))
{
    LPWSTR text = nullptr;
    if (!object || FAILED((object->*read)(&text)))
        return {};
    return take_text(text);
}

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
