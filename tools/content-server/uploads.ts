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

  clear(): void {
    this.progress = [];
    this.assessments = [];
  }
}
