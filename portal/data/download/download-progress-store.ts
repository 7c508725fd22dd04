// DownloadProgressStore: the page-wide progress of course downloads, one entry per course,
// whoever started the download (the course page, a sync). The course page draws its bar from
// it and the course list can show the same figures. An entry stays after its download ends,
// with the state it ended in, until the course is downloaded again or the session ends.
import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { onSessionEnd } from '../session/session-end';
import { STARTING_RECORD, type DownloadProgressRecord } from './download-progress';

export type DownloadProgressPublisher = (record: DownloadProgressRecord) => void;

export class DownloadProgressStore {
  readonly #records = new Map<string, DownloadProgressRecord>();
  // The download that owns each entry: when two downloads of one course overlap, only the
  // later one writes, so the entry's figure never jumps between them.
  readonly #owners = new Map<string, object>();
  readonly #listeners = new Set<() => void>();

  read(courseId: string): DownloadProgressRecord | undefined {
    return this.#records.get(courseId);
  }

  // Starts the course's entry afresh for a new download and gives that download its pen.
  begin(courseId: string): DownloadProgressPublisher {
    const owner = {};
    this.#owners.set(courseId, owner);
    this.#write(courseId, STARTING_RECORD);
    return (record) => {
      if (this.#owners.get(courseId) === owner) this.#write(courseId, record);
    };
  }

  // Calls the listener after every change; returns the way to stop.
  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  // The next student sees nothing of the last one's downloads; those still running write
  // nothing more.
  forgetSession(): void {
    this.#records.clear();
    this.#owners.clear();
    this.#notify();
  }

  #write(courseId: string, record: DownloadProgressRecord): void {
    this.#records.set(courseId, record);
    this.#notify();
  }

  #notify(): void {
    for (const listener of [...this.#listeners]) {
      try {
        listener();
      } catch (error) {
        // One failing view must not keep the others from hearing of the change.
        console.error('a download progress listener failed:', error);
      }
    }
  }
}

export const pageDownloadProgress = new DownloadProgressStore();
onSessionEnd(() => pageDownloadProgress.forgetSession());

export const DownloadProgressContext = createContext<DownloadProgressStore>(pageDownloadProgress);

export function useDownloadProgressStore(): DownloadProgressStore {
  return useContext(DownloadProgressContext);
}

// The course's entry, shown again on every change of it.
export function useDownloadProgress(courseId: string): DownloadProgressRecord | undefined {
  const store = useDownloadProgressStore();
  const [record, setRecord] = useState(() => store.read(courseId));
  useEffect(() => {
    const follow = () => setRecord(store.read(courseId));
    const stop = store.subscribe(follow);
    // A change between the first render and this point would be missed otherwise.
    follow();
    return stop;
  }, [store, courseId]);
  return record;
}
