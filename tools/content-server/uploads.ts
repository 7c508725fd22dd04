// Progress records and assessment results as the portal uploaded them, batch by batch.

export interface UploadBatch {
  at: number;
  accountId: number;
  /** The uploaded records, exactly as they arrived. */
  records: unknown[];
}

export interface UploadsSnapshot {
  progress: UploadBatch[];
  assessments: UploadBatch[];
}

export interface UploadKindSummary {
  batches: number;
  records: number;
  /** Records that arrived more than once (equal in every member), with how often. */
  duplicates: Array<{ record: unknown; times: number }>;
}

export interface UploadsSummary {
  progress: UploadKindSummary;
  assessments: UploadKindSummary;
}

/** JSON text with object members in name order, so equal records compare equal. */
function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonical).join(',')}]`;
  if (typeof value === 'object' && value !== null) {
    return `{${Object.keys(value).sort().map((key) => `${JSON.stringify(key)}:${canonical((value as Record<string, unknown>)[key])}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

function summarise(batches: UploadBatch[]): UploadKindSummary {
  const seen = new Map<string, { record: unknown; times: number }>();
  let records = 0;
  for (const batch of batches) {
    for (const record of batch.records) {
      records++;
      const key = `${batch.accountId}\u0000${canonical(record)}`;
      const entry = seen.get(key);
      if (entry) entry.times++;
      else seen.set(key, { record, times: 1 });
    }
  }
  return { batches: batches.length, records, duplicates: structuredClone([...seen.values()].filter((entry) => entry.times > 1)) };
}

export class Uploads {
  private progress: UploadBatch[] = [];
  private assessments: UploadBatch[] = [];

  add(kind: keyof UploadsSnapshot, accountId: number, records: unknown[]): UploadBatch {
    const batch: UploadBatch = { at: Date.now(), accountId, records };
    (kind === 'progress' ? this.progress : this.assessments).push(batch);
    return batch;
  }

  snapshot(): UploadsSnapshot {
    return structuredClone({ progress: this.progress, assessments: this.assessments });
  }

  /** Counts, and the records sent more than once by the same account (a resend after a lost reply). */
  summary(): UploadsSummary {
    return { progress: summarise(this.progress), assessments: summarise(this.assessments) };
  }

  clear(): void {
    this.progress = [];
    this.assessments = [];
  }
}
