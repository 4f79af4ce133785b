// Types, generics and an enum: the TypeScript side of the parser.
export enum Kind { Circle, Square }

export interface Shape<T extends Kind = Kind> {
  readonly kind: T;
  area(): number;
}

export class Circle implements Shape<Kind.Circle> {
  readonly kind = Kind.Circle;
  constructor(private radius: number) {}
  area(): number {
    return Math.PI * this.radius ** 2;
  }
}

export function total(shapes: readonly Shape[]): number {
  return shapes.reduce((sum, s) => sum + s.area(), 0);
}
