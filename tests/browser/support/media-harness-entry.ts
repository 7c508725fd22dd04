// Bundled by media-harness.ts and run inside a portal page: the media cache and the course
// download as the portal's own modules make them, on the page's real storage and fetch.
import { runCourseDownload } from '../../../portal/data/download/course-downloader';
import { MediaCache } from '../../../portal/data/media/media-cache';
import { fetchCourseBundle } from '../../../portal/data/server/server-calls';
import { LocalStore } from '../../../portal/data/store/local-store';

const harness = { MediaCache, LocalStore, runCourseDownload, fetchCourseBundle };

export type MediaHarness = typeof harness;

(window as unknown as { mediaHarness: MediaHarness }).mediaHarness = harness;
