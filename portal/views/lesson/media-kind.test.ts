import { describe, expect, it } from 'vitest';
import { mediaKindOf } from './media-kind';

const O = 'https://content.example';

describe('mediaKindOf', () => {
  it.each([
    [`${O}/files/Clip.MP4?v=1`, 'video'],
    [`${O}/media/pdf/clip.mp4`, 'pdf'],
    [`${O}/PDF/clip.webm`, 'pdf'],
    [`${O}/files/a.gif`, 'pdf'],
    [`${O}/files/a.mp4#t=10`, 'pdf'],
    [`${O}/files/a.JPEG`, 'image'],
    [`${O}/files/a.jpg?size=large.mp4`, 'image'],
    [`${O}/files/a.png`, 'image'],
    [`${O}/files/a.m4a`, 'audio'],
    [`${O}/files/a.ogg`, 'audio'],
    [`${O}/files/a.ogv`, 'video'],
    [`${O}/files/a.webm`, 'video'],
    [`${O}/files/a.aac`, 'audio'],
    [`${O}/files/a.mp3`, 'audio'],
    [`${O}/files/a.wav`, 'audio'],
    [`${O}/files/handout.Pdf?download=1`, 'pdf'],
    // No dot before the extension: the name only ends in the same letters.
    [`${O}/files/amp4`, 'pdf'],
    [`${O}/files/a.mp4/`, 'pdf'],
    // The "/pdf" test looks at the path only; a query mentioning it changes nothing.
    [`${O}/files/a.png?from=/pdf`, 'image'],
    ['', 'pdf'],
    ['?x.mp4', 'pdf'],
  ])('%s is %s', (url, kind) => {
    expect(mediaKindOf(url)).toBe(kind);
  });
});
