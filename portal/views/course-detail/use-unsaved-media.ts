// How many of a downloaded course's media files are not on the device, for the course
// page. Counted again whenever the page asks (after its own download) and whenever a
// download or sync elsewhere ends, which the shared sync status tells.
import { useContext, useEffect, useState } from 'preact/hooks';
import { countUnsavedMedia } from '../../data/download/unsaved-media';
import { MediaCacheContext } from '../../data/media/media-cache-context';
import { LocalStoreContext } from '../../data/store/page-store';
import { useSyncStatus } from '../../data/sync/sync-status-store';
import { useAccount } from '../../data/session/account-context';

// Zero while not asked for (not downloaded) and while the count cannot be made.
export function useUnsavedMediaCount(courseId: string, enabled: boolean, revision: number): number {
  const store = useContext(LocalStoreContext);
  const media = useContext(MediaCacheContext);
  const { status } = useSyncStatus();
  const account = useAccount();
  const [count, setCount] = useState(0);
  useEffect(() => {
    if (!enabled || courseId === '' || status === 'syncing') return;
    let current = true;
    countUnsavedMedia(store, (url) => media.isHeld(url), courseId, account ?? undefined).then(
      (unsaved) => current && setCount(unsaved),
      (error: unknown) => console.warn('could not count the course\'s unsaved media files:', error),
    );
    return () => {
      current = false;
    };
  }, [store, media, courseId, account, enabled, revision, status]);
  return enabled ? count : 0;
}
