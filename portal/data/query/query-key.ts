// Query keys are lists of ids compared by value: ["course", "c1"] names the same result
// wherever it is written, and ["course", 1] a different one.
export type QueryKey = readonly (string | number)[];

export function hashQueryKey(key: QueryKey): string {
  return JSON.stringify(key);
}
