// Views reach the page's MediaCache through this context, which tests can point at one
// over a store and response cache of their own.
import { createContext } from 'preact';
import { pageMediaCache, type MediaCache } from './media-cache';

export const MediaCacheContext = createContext<MediaCache>(pageMediaCache);
