// Query keys are lists compared by value: ["course", "c1"] names the same result wherever it
// is written, and ["course", 1] a different one.
export type QueryKey = readonly unknown[];

export function hashQueryKey(key: QueryKey): string {
  return JSON.stringify(key, (_name, value: unknown) => (isPlainRecord(value) ? sortedFields(value) : value));
}

function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && Object.getPrototypeOf(value) === Object.prototype;
}

// Records with the same fields in another order are the same key.
function sortedFields(record: Record<string, unknown>): Record<string, unknown> {
  const sorted: Record<string, unknown> = {};
  for (const name of Object.keys(record).sort()) sorted[name] = record[name];
  return sorted;
}
