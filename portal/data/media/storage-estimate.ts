// What the page's storage holds and how much more the system allows it. Some engines leave
// the files a database holds out of their estimate: WebKitGTK counted none of 600 MB of
// held video. The usage given is therefore never less than the media files the media table
// holds, so that neither the figure a student reads nor the check for room forgets them.
import type { StoreReader } from '../store/local-store';

export async function withHeldMedia(estimate: StorageEstimate | undefined, store: Pick<StoreReader, 'media'>): Promise<StorageEstimate | undefined> {
  if (typeof estimate?.usage !== 'number') return estimate;
  const held = (await store.media.toArray()).reduce((sum, entry) => sum + entry.blob.size, 0);
  return { ...estimate, usage: Math.max(estimate.usage, held) };
}

export async function pageStorageEstimate(store: Pick<StoreReader, 'media'>): Promise<StorageEstimate | undefined> {
  const storage = globalThis.navigator?.storage;
  return withHeldMedia(storage?.estimate ? await storage.estimate() : undefined, store);
}
