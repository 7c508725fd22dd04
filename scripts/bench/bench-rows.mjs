// The figures of a JSON row for scripts/bench.sh (see there for the row's members). Both sides
// of a comparison are measured alternately in rounds, so the ratio is taken per round (the two
// sides of a round share the machine's state of the moment) and summarised by its median, with
// the interquartile range of those ratios as the spread.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Interquartile range, interpolated between ranks; max - min under 4 values, where quartiles
// say little; null under 2, where there is no spread to speak of.
export function spreadOf(values) {
  if (values.length < 2) return null;
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length < 4) return sorted.at(-1) - sorted[0];
  const at = (q) => {
    const position = (sorted.length - 1) * q;
    const below = Math.floor(position);
    return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (position - below);
  };
  return at(0.75) - at(0.25);
}

// ours[i] / floor[i]: the two sides' times measured in round i.
export const roundRatios = (ours, floor) => ours.map((value, index) => value / floor[index]);

// A row comparing our times with the floor's, given the times of every round of each side.
export function comparedRow(measure, unit, ours, floor, aim) {
  const ratios = roundRatios(ours, floor);
  return { measure, unit, ours: median(ours), floor: median(floor), ratio: median(ratios), spread: spreadOf(ratios), aim };
}
