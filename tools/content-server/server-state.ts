import { RequestLog } from './request-log';
import { BehaviourTable, RouteControls } from './route-controls';
import { accounts, sampleCourses, thumbnails } from './sample-data';
import { bigCourse } from './sample-data/big-course';
import { largeFiles } from './sample-data/large-files';
import { Sessions } from './sessions';
import { Stalls } from './stalls';
import { Uploads } from './uploads';
import type { Account, SampleCourse } from './wire-types';

/** Everything the server holds in memory; tests reach it in-process or through /__control. */
export class ContentServerState {
  readonly controls = new RouteControls();
  /** Behaviours for single files, keyed by the path as requested ("/uploads/…"). */
  readonly mediaControls = new BehaviourTable<string>();
  readonly stalls = new Stalls();
  readonly log = new RequestLog();
  readonly uploads = new Uploads();
  readonly sessions: Sessions;
  readonly accounts: readonly Account[];
  readonly courses: ReadonlyMap<string, SampleCourse>;
  readonly thumbnails: ReadonlyMap<string, string> = thumbnails;
  private courseListOverride: string[] | undefined;

  /**
   * With bigCourseLessons, the generated big course (sample-data/big-course.ts) of that many
   * lessons ends the first student's list; with largeFiles, the "Large Files" course ends every list.
   */
  constructor(sessions: Sessions = new Sessions(), options: { bigCourseLessons?: number; largeFiles?: boolean } = {}) {
    this.sessions = sessions;
    const big = options.bigCourseLessons === undefined ? undefined : bigCourse(options.bigCourseLessons);
    const extra = options.largeFiles ? [largeFiles] : [];
    this.courses = new Map([...sampleCourses, ...(big ? [big] : []), ...extra].map((sample) => [sample.course.id, sample]));
    this.accounts = accounts.map((account, index) => ({
      ...account,
      courseIds: [...account.courseIds, ...(big && index === 0 ? [big.course.id] : []), ...extra.map((sample) => sample.course.id)],
    }));
    for (const account of this.accounts) {
      for (const id of account.courseIds) if (!this.courses.has(id)) throw new Error(`account ${account.email} lists unknown course ${id}`);
    }
  }

  /** Replaces every account's assigned courses (in this order) until cleared or reset. */
  setCourseList(courseIds: string[]): void {
    for (const id of courseIds) if (!this.courses.has(id)) throw new Error(`unknown course id ${JSON.stringify(id)}`);
    this.courseListOverride = [...courseIds];
  }

  clearCourseList(): void {
    this.courseListOverride = undefined;
  }

  assignedCourseIds(account: Account): readonly string[] {
    return this.courseListOverride ?? account.courseIds;
  }

  courseListOverrideIds(): readonly string[] | undefined {
    return this.courseListOverride;
  }

  /** Back to the state of a fresh start, except that signed-in sessions stay valid. Held requests are released. */
  reset(): void {
    this.controls.reset();
    this.mediaControls.reset();
    this.stalls.release();
    this.log.clear();
    this.uploads.clear();
    this.courseListOverride = undefined;
  }
}
