// What the page and a media pieces worker say to each other.
import type { ByteRange } from './byte-ranges';
import type { MediaFailure } from './media-reply';
import type { PieceRun } from './piece-run';

export interface PieceWorkerJob {
  run: PieceRun;
  // Origin of the content server: the only place the token is sent.
  serverOrigin: string;
  token: string | null;
  databaseName: string;
}

export type PieceWorkerReport =
  | { kind: 'stored'; end: number }
  | { kind: 'done'; next: ByteRange | null }
  | { kind: 'failed'; message: string; failure?: MediaFailure; status?: number };
