// The media files a course's stored lessons and questions name, by resolved URL, each once.
import type { Lesson, Question } from '../store/schema';

export function courseMediaUrls(lessons: readonly Lesson[], questions: readonly Question[]): Set<string> {
  const urls = new Set<string>();
  for (const lesson of lessons) for (const url of Array.isArray(lesson.mediaUrls) ? lesson.mediaUrls : []) if (url) urls.add(url);
  for (const question of questions) if (question.mediaUrl) urls.add(question.mediaUrl);
  return urls;
}
