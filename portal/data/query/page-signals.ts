// The page notices the query cache follows: visibility and connectivity. Kept behind an
// interface so the cache can be driven by a test without a DOM.
export interface PageSignals {
  // True unless the page's visibility state is "hidden".
  isVisible(): boolean;
  onVisibilityChange(listener: (visible: boolean) => void): () => void;
  // The page's "online" (true) and "offline" (false) notices.
  onConnectivityNotice(listener: (online: boolean) => void): () => void;
}

export function browserPageSignals(): PageSignals {
  return {
    isVisible: () => document.visibilityState !== 'hidden',
    onVisibilityChange(listener) {
      const handle = () => listener(document.visibilityState !== 'hidden');
      document.addEventListener('visibilitychange', handle);
      return () => document.removeEventListener('visibilitychange', handle);
    },
    onConnectivityNotice(listener) {
      const online = () => listener(true);
      const offline = () => listener(false);
      window.addEventListener('online', online);
      window.addEventListener('offline', offline);
      return () => {
        window.removeEventListener('online', online);
        window.removeEventListener('offline', offline);
      };
    },
  };
}
