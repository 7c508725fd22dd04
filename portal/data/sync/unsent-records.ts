// How many progress records and assessment results wait for the next sync, followed live.
import type { LiveQueryFunction } from '../store/live-query';
import { useLiveQuery } from '../store/use-live-query';

export const unsentCountQuery: LiveQueryFunction<number> = async (reader) => {
  const [progress, results] = await Promise.all([
    reader.progress.where('synced').equals(0).toArray(),
    reader.assessments.where('synced').equals(0).toArray(),
  ]);
  return progress.length + results.length;
};

// Undefined until first counted.
export function useUnsentCount(): number | undefined {
  return useLiveQuery(unsentCountQuery, []).result;
}
