import { useEffect, useState } from 'preact/hooks';

// The connectivity flag, kept by each element that uses it: read from the platform when
// the element is first shown and followed through the page's "online" and "offline"
// notices until it goes away.
export function useOnlineStatus(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const goOnline = () => setOnline(true);
    const goOffline = () => setOnline(false);
    window.addEventListener('online', goOnline);
    window.addEventListener('offline', goOffline);
    // A notice that came between the first render and this point would be lost otherwise.
    setOnline(navigator.onLine);
    return () => {
      window.removeEventListener('online', goOnline);
      window.removeEventListener('offline', goOffline);
    };
  }, []);
  return online;
}
