// The calendar date of a time in the local time zone, in the default numeric date form of
// the given locale (the user's own when none is given): 12/14/2025 under en-US, no time.
export function resultDate(completedAt: number, locale?: string): string {
  return new Intl.DateTimeFormat(locale).format(new Date(completedAt));
}
