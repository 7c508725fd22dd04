import { describe, expect, it } from 'vitest';
import { demoAccountMatches, loadDemoAccount } from '../demo-account';
import { hashPassword, verifyPassword } from '../password-hash';
import { accounts, bundleOf, sampleCourses, thumbnails } from '../sample-data';

// The sample data is edited by hand; these checks catch the slips that would otherwise
// surface as a confusing screen in the demo.
describe('sample data', () => {
  const bundles = sampleCourses.map((sample) => bundleOf(sample, 'https://localhost:8443'));

  it('has at least three courses with lessons and questions, ids unique across the whole catalogue', () => {
    expect(bundles.length).toBeGreaterThanOrEqual(3);
    const ids = bundles.flatMap((bundle) => [bundle.course.id, ...bundle.lessons.map((l) => l.id), ...bundle.questions.map((q) => q.id), ...bundle.answers.map((a) => a.id)]);
    expect(new Set(ids).size).toBe(ids.length);
    for (const bundle of bundles) {
      expect(bundle.lessons.length, bundle.course.id).toBeGreaterThan(0);
      expect(bundle.questions.length, bundle.course.id).toBeGreaterThan(0);
      expect(typeof bundle.course.id).toBe('string');
    }
  });

  it('belongs together: lessons and questions name their course, questions name a lesson of it or none', () => {
    for (const { course, lessons, questions } of bundles) {
      const lessonIds = new Set(lessons.map((lesson) => lesson.id));
      expect(lessons.every((lesson) => lesson.courseId === course.id)).toBe(true);
      expect(new Set(lessons.map((lesson) => lesson.order)).size).toBe(lessons.length);
      for (const question of questions) {
        expect(question.courseId).toBe(course.id);
        expect(question.lessonId === null || lessonIds.has(question.lessonId), question.id).toBe(true);
      }
    }
  });

  it('gives every question at least three choices and exactly one correct one', () => {
    for (const bundle of bundles) {
      for (const question of bundle.questions) {
        const choices = bundle.answers.filter((answer) => answer.questionId === question.id);
        expect(choices.length, question.id).toBeGreaterThanOrEqual(3);
        expect(choices.filter((answer) => answer.isCorrect), question.id).toHaveLength(1);
      }
    }
  });

  it('has lesson text both as markup and as plain paragraphs', () => {
    const contents = bundles.flatMap((bundle) => bundle.lessons.map((lesson) => lesson.content ?? ''));
    const isMarkup = (content: string) => content.trimStart().startsWith('<');
    expect(contents.every((content) => content.trim().length > 0)).toBe(true);
    expect(contents.filter(isMarkup).length).toBeGreaterThan(1);
    const plain = contents.filter((content) => !isMarkup(content));
    expect(plain.length).toBeGreaterThan(1);
    expect(plain.every((content) => content.includes('\n\n'))).toBe(true);
  });

  it('serves a cover for every course that names one', () => {
    for (const sample of sampleCourses) {
      const path = sample.course.thumbnailUrl;
      if (path) expect(thumbnails.has(path.replace('/uploads/thumbnails/', '')), path).toBe(true);
    }
  });

  it('stores account passwords only as hashes, and the demo setting signs in', async () => {
    for (const account of accounts) expect(account.passwordHash).toMatch(/^scrypt\$/);
    const demo = loadDemoAccount();
    expect(JSON.stringify(accounts)).not.toContain(demo.password);
    expect(await demoAccountMatches(demo)).toBe(true);
    expect(await demoAccountMatches({ ...demo, password: `${demo.password}x` })).toBe(false);
  });
});

describe('password hashes', () => {
  it('are salted and verify only the same password', async () => {
    const [a, b] = await Promise.all([hashPassword('correct horse'), hashPassword('correct horse')]);
    expect(a).not.toBe(b);
    expect(await verifyPassword('correct horse', a)).toBe(true);
    expect(await verifyPassword('correct horse', b)).toBe(true);
    expect(await verifyPassword('correct horse ', a)).toBe(false);
    expect(await verifyPassword('', a)).toBe(false);
  });
});
