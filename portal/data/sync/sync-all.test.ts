// What one sync sends and refreshes when several students share the computer: only the
// signed-in account's rows and courses, whatever the others left behind; and nothing more
// once the session it started in has ended.
import { describe, expect, test } from 'vitest';
import { ApiError } from '../server/api-error';
import type { SessionAccount } from '../session/session-account';
import type { LocalStore } from '../store/local-store';
import type { AssessmentResult, ProgressRecord } from '../store/schema';
import { syncAll, type SyncDependencies } from './sync-all';
import { ACCOUNT, assessmentRow, course, downloadRow, freshStore, progressRow } from '../../../tests/unit-support/store-fixtures';

const OTHER = 'student-2';

// A server that records what it was sent; `during` runs inside a step, as a sign-out would.
function recordingServer(store: LocalStore, options: { refuse?: Partial<Record<string, number>>; during?: Partial<Record<'progress' | 'assessments' | 'course', () => void>> } = {}) {
  const sent = { progress: [] as number[][], assessments: [] as number[][], courses: [] as string[] };
  let current = true;
  const session: SessionAccount = { account: ACCOUNT, generation: 1 };
  const dependencies: SyncDependencies = {
    store,
    uploadProgress: async (rows: ProgressRecord[]) => {
      sent.progress.push(rows.map((row) => row.id));
      options.during?.progress?.();
    },
    uploadAssessmentResults: async (rows: AssessmentResult[]) => {
      sent.assessments.push(rows.map((row) => row.id));
      options.during?.assessments?.();
    },
    downloadCourse: async (courseId: string, given: SessionAccount) => {
      expect(given).toBe(session);
      sent.courses.push(courseId);
      options.during?.course?.();
      const status = options.refuse?.[courseId];
      if (status) throw ApiError.status(status);
    },
    isCurrentSession: (given) => given === session && current,
  };
  return { sent, dependencies, session, signOut: () => (current = false) };
}

async function seedTwoStudents(store: LocalStore) {
  // Interleaved, as on a shared computer: 1, 3 are the account's, 2, 4 the other's.
  await store.progress.put(progressRow('7', 'a'));
  await store.progress.put(progressRow('7', 'b', { owner: OTHER }));
  await store.progress.put(progressRow('12', 'c'));
  await store.progress.put(progressRow('40', 'd', { owner: OTHER }));
  await store.assessments.put(assessmentRow('7', { owner: OTHER }));
  await store.assessments.put(assessmentRow('7'));
  for (const id of ['7', '12', '3', '40']) await store.courses.put(course(id));
  await store.downloads.put(downloadRow('7'));
  await store.downloads.put(downloadRow('3'));
  // Only listed for this account, downloaded by the other: neither is refreshed.
  await store.downloads.put(downloadRow('12', { downloadedAt: undefined, listed: 1 }));
  await store.downloads.put(downloadRow('40', { owner: OTHER }));
}

const unsentOf = async (store: LocalStore, owner: string) => ({
  progress: (await store.progress.where('owner+synced').equals([owner, 0]).toArray()).map((row) => row.id),
  assessments: (await store.assessments.where('owner+synced').equals([owner, 0]).toArray()).map((row) => row.id),
});

describe('syncAll on a shared computer', () => {
  test('sends and marks only the account\'s rows and refreshes only the courses it downloaded', async () => {
    const { store } = freshStore();
    await seedTwoStudents(store);
    const server = recordingServer(store);
    expect(await syncAll(server.dependencies, server.session)).toEqual({ refused: [] });
    expect(server.sent).toEqual({ progress: [[1, 3]], assessments: [[2]], courses: ['3', '7'] });
    expect(await unsentOf(store, ACCOUNT)).toEqual({ progress: [], assessments: [] });
    expect(await unsentOf(store, OTHER)).toEqual({ progress: [2, 4], assessments: [1] });
  });

  test('a course the server refuses to this account is reported and the others are still refreshed', async () => {
    const cases = [
      { refuse: { '3': 404 }, refused: [{ courseId: '3', title: 'Course 3' }] },
      { refuse: { '3': 403, '7': 404 }, refused: [{ courseId: '3', title: 'Course 3' }, { courseId: '7', title: 'Course 7' }] },
    ];
    for (const { refuse, refused } of cases) {
      const { store } = freshStore();
      await seedTwoStudents(store);
      const server = recordingServer(store, { refuse });
      expect(await syncAll(server.dependencies, server.session)).toEqual({ refused });
      expect(server.sent.courses).toEqual(['3', '7']);
    }
  });

  test('any other failure of a course still ends the sync there', async () => {
    const { store } = freshStore();
    await seedTwoStudents(store);
    const server = recordingServer(store, { refuse: { '3': 500 } });
    await expect(syncAll(server.dependencies, server.session)).rejects.toThrow('status code 500');
    expect(server.sent.courses).toEqual(['3']);
  });

  test.each([
    {
      when: 'before it starts',
      during: undefined,
      sent: { progress: [], assessments: [], courses: [] },
      unsent: { progress: [1, 3], assessments: [2] },
    },
    {
      // The rows the server took are marked: they went under their own account.
      when: 'during the progress upload',
      during: 'progress',
      sent: { progress: [[1, 3]], assessments: [], courses: [] },
      unsent: { progress: [], assessments: [2] },
    },
    {
      when: 'during the results upload',
      during: 'assessments',
      sent: { progress: [[1, 3]], assessments: [[2]], courses: [] },
      unsent: { progress: [], assessments: [] },
    },
    {
      when: 'during the first course',
      during: 'course',
      sent: { progress: [[1, 3]], assessments: [[2]], courses: ['3'] },
      unsent: { progress: [], assessments: [] },
    },
  ] as const)('a session that ends $when: nothing is sent or fetched after it', async ({ during, sent, unsent }) => {
    const { store } = freshStore();
    await seedTwoStudents(store);
    let signOut = () => {};
    const server = recordingServer(store, during ? { during: { [during]: () => signOut() } } : {});
    signOut = server.signOut;
    if (!during) signOut();
    await expect(syncAll(server.dependencies, server.session)).rejects.toThrow('The session ended');
    expect(server.sent).toEqual(sent);
    expect(await unsentOf(store, ACCOUNT)).toEqual(unsent);
  });
});
