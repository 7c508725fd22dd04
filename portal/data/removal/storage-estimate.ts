// What the page's storage holds and how much more the system allows it, as the platform
// estimates them (held media files always counted); undefined where it cannot tell.
import { useEffect, useState } from 'preact/hooks';
import { fireAndForget } from '../../fire-and-forget';
import { pageStorageEstimate } from '../media/storage-estimate';
import { pageStore } from '../store/page-store';

export interface StorageRoom {
  used: number;
  free: number;
}

export async function storageRoom(): Promise<StorageRoom | undefined> {
  const estimate = await pageStorageEstimate(pageStore);
  if (typeof estimate?.usage !== 'number' || typeof estimate.quota !== 'number') return undefined;
  return { used: estimate.usage, free: Math.max(0, estimate.quota - estimate.usage) };
}

// Read again whenever `after` changes (a download or a removal ended).
export function useStorageRoom(after: unknown = 0): StorageRoom | undefined {
  const [room, setRoom] = useState<StorageRoom>();
  useEffect(() => {
    let current = true;
    fireAndForget(
      storageRoom().then((read) => current && setRoom(read)),
      'reading the storage estimate',
    );
    return () => {
      current = false;
    };
  }, [after]);
  return room;
}

// Below this much free room a download is not started without the student's word: a
// course's size is only known once its files arrive.
export const LOW_ROOM_BYTES = 100 * 1_048_576;
