// Setting a canvas's width or height clears it. wrap(set) gives the setter to use instead of set.
window.zandariAroundCanvasSize = function (wrap) {
    for (const name of ["width", "height"]) {
        const property = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, name);
        if (!property || !property.set) continue;
        Object.defineProperty(HTMLCanvasElement.prototype, name, {
            configurable: true, enumerable: property.enumerable, get: property.get, set: wrap(property.set)
        });
    }
};
